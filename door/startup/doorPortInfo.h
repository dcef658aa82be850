// The caller summary screen the sysop sees after the drop file is read.
#pragma once

// Writes what the door knows of the caller and the connection on the local
// screen only, then waits a second.
void doorShowPortInfo();
