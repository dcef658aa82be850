// The sysop's system-information screen (Alt-I), on the local screen only.
#pragma once

void doorSystemInfo();
