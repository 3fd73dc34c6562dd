x.ckt extra /T /TOSPICE /P /R
GOTO nowhere
