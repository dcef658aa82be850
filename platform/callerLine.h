// The caller's line: our stand-in for the serial-port service. By default it
// is where the drop file says the caller is: the door's standard input and
// output (a socket, pipes or a pseudo-terminal, as hosts start native doors),
// an inherited connected socket or an inherited serial terminal. The
// environment variable CLAYV_LINE, when set, rules over the drop file:
// "stdio"; a serial device ("/dev/ttyS0": 8N1 at the drop file's rate,
// carrier from DCD); an inherited, connected socket by its descriptor number
// ("socket:5"); or "tcp:HOST:PORT", a connection the door makes to a host
// that listens for it (TCP_NODELAY, at most 5 seconds to connect). A socket
// handed over by number, from the drop file or CLAYV_LINE, carries a raw
// telnet connection: its telnet commands are taken out and answered (see
// platform/telnet.h) unless lineSetTelnet(false); the standard input and
// output and a tcp: connection carry the caller's bytes alone. Every byte
// goes out when it is written.
#pragma once

#include <cstdint>

// Whether a caller's line will be used by this run: the door says so as soon
// as it knows (a remote start, until its drop file says the caller is local).
// While it is expected on the standard input and output, the local screen is
// not drawn on a controlling terminal that is that same device.
void lineExpected(bool expected);
// Takes the line up: a terminal device goes into raw 8-bit mode, a TCP
// socket gets TCP_NODELAY. True when the line is in place, buffered and
// drainable; false when it could not be opened.
bool lineOpen();
// Gives the line back as it was found (modes restored); output is drained
// first. Safe to call when not open.
void lineRelease();
bool lineIsOpen();
// Sends one byte, waiting for room; a line that has gone drops it silently.
void lineWriteByte(uint8_t byte);
void lineWrite(const uint8_t* bytes, int count);
// True when a byte from the caller is waiting; never waits.
bool lineByteReady();
// Takes one waiting byte; false (and byte 0) when none is waiting.
bool lineReadByte(uint8_t& byte);
// The waiting byte, left waiting; false (and byte 0) when none is waiting.
bool linePeekByte(uint8_t& byte);
// True when the caller has gone: no carrier on a serial device; hang-up, end
// of file or reset connection on the others; or SIGHUP.
bool lineCarrierLost();
// Waits until everything written has been sent (bounded, so a dead line
// cannot hold the door).
void lineDrain();
// Sets the rate of a serial line (8N1), taken whole (115200, 230400 ... up
// to 1000000); does nothing on the other lines or for a rate it cannot set.
void lineSetRate(int bitsPerSecond);

// Where the drop file says the caller is: on the standard input and output,
// on an inherited connected socket or on an inherited serial terminal, by its
// descriptor number. Said before lineOpen; CLAYV_LINE, when set, rules over it.
enum class LineSource { standardIo, socketHandle, serialHandle };
void lineSetSource(LineSource source, int handle);
// True when the descriptor is open in this process and is a connected socket
// (socketHandle) or a terminal (serialHandle).
bool lineHandleUsable(LineSource source, int handle);
// True when the standard input and output can carry a caller: each is a
// terminal, a socket or a pipe.
bool lineStandardIoUsable();
// Telnet handling on a socket line that carries a raw telnet connection:
// commands are taken out of the caller's input and a byte 255 written goes
// out doubled. On by default for sockets; off turns it off (TELNET OFF).
void lineSetTelnet(bool on);
// True once, at the first call after a telnet line showed that it carries no
// telnet (a byte 255 the caller sent before a byte that is no telnet
// command): from then on its bytes pass unchanged both ways.
bool lineTelnetDropped();
