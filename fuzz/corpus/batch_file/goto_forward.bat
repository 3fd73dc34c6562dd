GOTO later
a.ckt /T
LABEL later
b.ckt /T /A /D /S
; comment
* star
