// Forced chat between the sysop and the caller (Alt-C).
#pragma once

void doorChat();
