// The sysop's longer activities: chat with the caller, the information
// screen and the shell.
#pragma once

void doorChat();
void doorSystemInfo();
void doorDosShell();
void doorSuspendComm();
void doorResumeComm();
