SYSOPFIRST SYSOP
SYSOPLAST LOCAL
BBSNAME MYBBS
BBSTYPE DOOR32
COMPORT 1
;MONO
; Clayvorantis control file. Lines 1 to 6 are the ones ctledit edits.
STATUS ON
; QUIET leaves bells out of the local echo; COLOR1 reads a DORINFO
; graphics line of 1 as ANSI; FILTERALLOW shows the filter flag.
;
;
