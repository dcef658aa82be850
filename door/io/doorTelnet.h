// Telnet on the caller's line, as the door chooses it and tells the sysop.
#pragma once

#include <string>

// The host's software as its drop file names it, for a socket it hands
// over: Synchronet takes telnet out of the connection before it hands the
// socket to a door, so under Synchronet the handling is off, whatever
// TELNET says.
void doorTelnetForHost(const std::string& software);
// Notes in the log, once, that the caller's line showed it carries no
// telnet; called at each key the door takes.
void doorTelnetNoteDropped();
