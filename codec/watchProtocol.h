// The sysop's console of a running node: the frames that pass between the
// door and a watcher (rangedoor /WATCH) or a lister (rangedoor /WHO) over the
// node's socket, and a bounded parser for them.
//
// A frame is one type byte, a 16-bit big-endian payload length and the
// payload. From the watcher's side only these exist:
//   'H' hello: version (1 byte, 1), rows, columns (16 bits each); the first frame
//   'S' size: rows, columns, when the watcher's terminal changes its size
//   'K' keys: 1 to 64 bytes as the watcher's terminal sent them
//   'D' detach: no payload
//   'Q' query, instead of a hello: the door answers one 'I' frame and closes
// From the door: 'O' terminal output as the screen renderer makes it, for a
// terminal as large as the door's screen (the watcher fits it to its own
// terminal), 'N' a note for the sysop (text), 'I' the node's status
// (tab-separated fields: node, caller, time left, activity, since), 'E' the
// end: exit code (1 byte) and how the node ended (text). A watcher trusts
// none of it: the output only reaches its terminal through a screen of its
// own (watchScreen.h), texts only cleaned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t watchVersion = 1;
constexpr size_t watchHeaderSize = 3;
// The longest payload the door takes from a watcher; the door's own frames
// carry up to the 16-bit length.
constexpr size_t watchRequestMaxPayload = 64;
constexpr size_t watchReplyMaxPayload = 65535;
// The largest terminal a watcher may announce.
constexpr int watchMaxRows = 999;
constexpr int watchMaxColumns = 999;

enum WatchFrameType : uint8_t {
    watchHello = 'H',
    watchSize = 'S',
    watchKeys = 'K',
    watchDetach = 'D',
    watchQuery = 'Q',
    watchOutput = 'O',
    watchNote = 'N',
    watchInfo = 'I',
    watchEnd = 'E',
};

struct WatchFrame {
    uint8_t type;
    std::string payload;
};

// Collects one frame at a time; never holds more than a header and
// maxPayload bytes. A length beyond maxPayload fails the parser for good.
struct WatchParser {
    size_t maxPayload;
    std::string pending;
    bool failed;
};

void watchParserStart(WatchParser& parser, size_t maxPayload);
// Takes bytes from the front of (bytes, count) until a frame is complete or
// the bytes are used up; moves bytes and count past what it took. True with
// the frame when one is complete; false when more bytes are needed or the
// parser has failed.
bool watchParse(WatchParser& parser, const uint8_t*& bytes, size_t& count, WatchFrame& frame);

// What a watcher's frame asks of the door, checked: hello and size with
// rows and columns from 1 to the maxima, keys of 1 to 64 bytes, detach and
// query empty.
struct WatchRequest {
    uint8_t type;
    int rows, columns;
};
bool watchCheckRequest(const WatchFrame& frame, WatchRequest& request);

// Appends a whole frame (payload cut to the 16-bit length).
void watchAppendFrame(std::string& out, uint8_t type, const std::string& payload);
// Hello and size payloads.
std::string watchSizePayload(int rows, int columns);
std::string watchHelloPayload(int rows, int columns);

// A node's status as the door last gave it, for a lister's 'I' frame.
struct WatchNodeStatus {
    int node;
    std::string caller;
    std::string activity;     // what the door is doing
    std::string since;        // when it began doing it, "HH:MM:SS"
    bool timed;               // a time limit runs
    int secondsLeft;          // the caller's time left when measured
    int64_t measuredMicros;   // the monotonic clock at that moment
};
// Text as a watcher's terminal may show it: control bytes become '?'.
std::string watchPlainText(const std::string& text);
// The 'I' payload at the moment nowMicros (the same monotonic clock): the
// time left counts down from when it was measured, as minutes:seconds, never
// below 0:00, and is empty when no time limit runs.
std::string watchInfoPayload(const WatchNodeStatus& status, int64_t nowMicros);
