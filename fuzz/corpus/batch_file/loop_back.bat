LABEL again
missing.ckt /T /PC
GOTO again
