// The caller's line: our stand-in for the serial-port service. By default it
// is where the drop file says the caller is: the door's standard input and
// output (a socket, pipes or a pseudo-terminal, as hosts start native doors),
// an inherited connected socket or an inherited serial terminal; a line the
// sysop names (lineSetNamed) rules over the drop file. A tcp: connection gets
// TCP_NODELAY and at most 5 seconds to connect. A socket
// handed over by number, from the drop file or by name, carries a raw
// telnet connection: its telnet commands are taken out and answered (see
// codec/telnet.h) unless lineSetTelnet(false); the standard input and
// output and a tcp: connection carry the caller's bytes alone. Writes never
// block the door: bytes go out as the line takes them, through a bounded
// output queue (64 KiB); a writer that finds it full waits with signals and
// the watchers heard. A caller who takes nothing of the queue for the stall
// limit has hung up as far as the door is concerned.
#pragma once

#include <cstdint>
#include <string>

// The line the sysop named for the caller, which rules over the drop file:
// "stdio"; a serial device ("/dev/ttyS0": 8N1 at the drop file's rate,
// carrier from DCD); an inherited, connected socket by its descriptor number
// ("socket:5"); or "tcp:HOST:PORT", a connection the door makes to a host
// that listens for it. Empty: the drop file's line. Said before lineOpen.
void lineSetNamed(const std::string& setting);
// Whether this run has a remote caller on a line: the door says so as soon
// as it knows (a remote start, until its drop file says the caller is local).
// While a caller is to be on the standard input and output, the local screen
// is not drawn on a controlling terminal that is that same device.
void lineSetRemoteCaller(bool remote);
// Takes the line up: a terminal device goes into raw 8-bit mode, a TCP
// socket gets TCP_NODELAY. True when the line is in place, buffered and
// drainable (at once when it is open already); false when it could not be
// opened.
bool lineOpen();
// Gives the line back as it was found (modes restored); output is drained
// first. Safe to call when not open.
void lineRelease();
bool lineIsOpen();
// Sends one byte, waiting for room in the output queue; a line that has gone
// drops it silently.
void lineWriteByte(uint8_t byte);
void lineWrite(const uint8_t* bytes, int count);
inline void lineWriteText(const std::string& text) {
    lineWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}
// When the bytes of a write leave. A write goes out at once (the line takes
// what it can now, the queue the rest), unless a batch is open: a procedure
// that draws a whole screen or a block of lines marks it with
// lineBatchBegin before the drawing and lineBatchEnd after (batches nest; the
// outermost end counts), so that the screen leaves in one write instead of a
// write per piece, each of which wakes the caller's side. A batch's bytes go
// out as one write:
//   - at its end;
//   - at the next wait at the latest (a pause, a key wait, a drain, a wait
//     for room in a full queue), so a batch left open never holds bytes
//     while the door sleeps;
//   - before any end of the program: exitProgram sends them and ends every
//     batch before its exit chain runs, so a write then an exit with no
//     drain still delivers, and every write during the chain is immediate;
//     a crash hands them to the line once, without waiting;
//   - in pieces as the queue fills, when a batch holds more than it.
// A hang-up drops what a batch holds with the rest of the queue; its end
// then sends nothing. Paced output (the number line, a character at its
// moment) is never written inside a batch.
void lineBatchBegin();
void lineBatchEnd();
// True when a byte from the caller is waiting; never waits.
bool lineByteReady();
// Takes one waiting byte; false (and byte 0) when none is waiting.
bool lineReadByte(uint8_t& byte);
// The waiting byte, left waiting; false (and byte 0) when none is waiting.
bool linePeekByte(uint8_t& byte);
// The moment the first waiting byte was read from the line, on the
// monotonic clock (-1 when none waits); never waits, consumes nothing.
int64_t lineByteArrivedMicros();
// True when the caller has gone: no carrier on a serial device; hang-up, end
// of file or reset connection on the others; SIGHUP; or a caller who took
// none of the queued output for the stall limit.
bool lineCarrierLost();
// True when the line was given up because the caller stopped reading.
bool lineCallerStoppedReading();
// The stall limit in seconds (60 by default); 0 turns it off.
void lineSetStallLimit(int seconds);
// Waits until the caller's side has taken everything written: the output
// queue empty and nothing left unread in the kernel's buffers (a socket's or
// a pipe's; a pseudo-terminal shows its slave no such count, so the host is
// given a quarter of a second to read). Bounded at two seconds, so a dead
// line cannot hold the door; an end by SIGTERM or SIGINT does not wait.
void lineDrain();
// Sets the rate of a serial line (8N1), taken whole (115200, 230400 ... up
// to 1000000); does nothing on the other lines or for a rate it cannot set.
void lineSetRate(uint32_t bitsPerSecond);

// Where the drop file says the caller is: on the standard input and output,
// on an inherited connected socket or on an inherited serial terminal, by its
// descriptor number. Said before lineOpen; a line named rules over it.
enum class LineSource { standardIo, socketHandle, serialHandle };
void lineSetSource(LineSource source, int handle);
// True when the descriptor is open in this process and is a connected socket
// (socketHandle) or a terminal (serialHandle).
bool lineHandleUsable(LineSource source, int handle);
// True when the standard input and output can carry a caller: each is a
// terminal, a socket or a pipe.
bool lineStandardIoUsable();
// What the standard input and output are to the caller: nothing that can
// carry one; pipes or sockets; a terminal the host made for the door (the
// controlling terminal of a session that the door, or the program that
// started it, leads; or a terminal that controls no session of the door's);
// or the terminal of a session begun before the door's (the one the host
// itself was started from), which is not the caller's.
enum class StandardIoKind { none, streams, doorsTerminal, earlierTerminal };
StandardIoKind lineStandardIoKind();
// Telnet handling on a socket line that carries a raw telnet connection:
// commands are taken out of the caller's input and a byte 255 written goes
// out doubled. On by default for sockets; off turns it off (TELNET OFF).
void lineSetTelnet(bool on);
// True once, at the first call after a telnet line showed that it carries no
// telnet (a byte 255 the caller sent before a byte that is no telnet
// command): from then on its bytes pass unchanged both ways.
bool lineTelnetDropped();
