// The sysop's shell (Alt-D): the caller's line is let go while the shell
// runs and taken up again after it.
#pragma once

void doorDosShell();
void doorSuspendComm();
void doorResumeComm();
