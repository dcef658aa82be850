// The platform layer's test double. Time, keys, files and the caller's line
// belong to the test: the clock moves when the code under test sleeps or
// waits, and by what writing costs when the test gives it a cost; local keys
// arrive at the moments the test gives them, files live in memory, and ending
// the program throws FakeProgramExit for the test to catch.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "codec/screenRender.h"
#include "platform/callerLine.h"
#include "platform/clock.h"

struct FakeInput {
    int64_t dueMicros;   // the moment the byte arrives, on the fake monotonic clock
    uint8_t byte;
};

// A step of the time of day (a DST change, an NTP correction): from the
// moment atMicros on the monotonic clock, the time of day reads byMicros
// later (earlier when negative) than before.
struct FakeDayStep {
    int64_t atMicros;
    int64_t byMicros;
};

struct FakePlatform {
    int64_t nowMicros;                 // the fake monotonic clock
    TimeOfDay dayStart;                // the time of day at nowMicros = 0
    std::vector<FakeDayStep> daySteps; // the time of day's jumps; the monotonic clock runs on
    std::deque<FakeInput> localKeys;   // the sysop's keyboard, PC form (0 + scan code)
    std::map<std::string, std::string> files;  // keyed by upper-cased name
    std::map<std::string, std::string> fileNames;  // upper-cased name -> name as created
    int failNextReplace;               // error code the next fileReplace returns, 0 for none
    std::map<std::string, int> replaceErrors;  // upper-cased name -> error every fileReplace of it returns
    int replacesUntilFull;             // the fileReplace of this number (from 1) and every later one fail as on a full disk; 0 for none
    int failNextRead;                  // error code the next fileReadAll returns, 0 for none
    int failNextLock;                  // error code the next fileLock returns, 0 for none
    std::vector<int> sleeps;           // every clockSleepMs, in milliseconds
    int waits;                         // blocking waits made
    // What time costs: writing to the caller's line and drawing the local
    // screen move the clock by these (0 by default), and a sleep or wait
    // that sleeps ends wakeLateMicros after its moment, as a busy system's.
    int64_t lineWriteMicros;           // each write to the caller's line
    int64_t lineByteMicros;            // and each byte of it
    int64_t flushMicros;               // each flush of the local screen that draws something
    int64_t flushByteMicros;           // and each byte it sends to the terminal
    int64_t wakeLateMicros;
    // Wake-ups: every call in which the code under test gives the processor
    // back (clockSleepMs of more than 0, clockSleepUntil, waitForInput, and
    // keyboardReadKey when it has to wait), and every look for a key or a
    // byte (keyboardKeyWaiting, lineByteReady, lineReadByte). A million looks
    // while the clock stands still are a spin: FakeStall.
    int wakeUps;
    int polls;
    int flushes;                       // flushes that drew something
    std::vector<std::string> args;     // command-line parameters after the program name
    bool terminalStopped;
    bool headless;                     // no sysop's terminal: terminalPresent answers false
    int locksHeld;
    int leftoverSweeps;                // fileRemoveLeftovers calls
    // Looking up names: folderList calls, and the lookups made without a
    // listing (each of which costs the real platform a listing of its own
    // when the name is not there as given).
    int folderListings;
    int unlistedLookups;
    std::deque<uint32_t> randomDraws; // see fakeQueueRandom
    // The caller's line.
    bool lineAvailable;                // lineOpen succeeds
    bool lineOpened;
    bool remoteCaller;                 // as the door last said (lineSetRemoteCaller)
    std::deque<FakeInput> lineInput;   // bytes the caller sends, with their moments
    std::string lineOutput;            // every byte sent to the caller
    std::vector<int64_t> lineOutputMicros;  // the moment each of them was sent (its write's end)
    std::vector<int> lineWriteSizes;   // the bytes of each write to the line, in order
    std::vector<bool> lineOutputBatched;  // each byte of lineOutput: whether a batch was open when it was written
    int lineBatchDepth;                // batches begun and not ended
    std::string lineHeld;              // a batch's bytes, not yet written
    int64_t hangupMicros;              // the moment the caller hangs up, -1 never
    uint32_t lineRate;                 // last rate set
    std::string namedLine;             // the line the sysop named (lineSetNamed)
    int lineSourceKind;                // LineSource as last set (0 standard I/O)
    int lineSourceHandle;
    bool lineTelnet;                   // as last set
    bool lineTelnetDropped;            // the line showed it carries no telnet; lineTelnetDropped tells it once
    bool standardIoUsable;             // what lineStandardIoUsable answers
    StandardIoKind standardIoKind;     // what they are when usable
    std::vector<int> usableSockets;    // handles lineHandleUsable accepts as sockets
    std::vector<int> usableTerminals;  // handles it accepts as terminals
    int drains;
    bool lineStoppedReading;           // what lineCallerStoppedReading answers
    int stallSeconds;                  // as last set by lineSetStallLimit (-1 never set)
    // What a crash would write, as last prepared.
    std::string crashLogPath;
    std::map<int, std::string> crashLines;
    std::map<std::string, std::string> environment;
    std::vector<std::string> shellRuns; // programs run by shellRun
    // With captureScreens set, the local screen's rows (joined by newlines)
    // each time keyboardReadKey was called: what the sysop saw while a
    // local-only screen waited.
    bool captureScreens;
    std::vector<std::string> screensAtKeyReads;
    uint32_t randomState;
    // The sysop's terminal: its rows (25 by default; 0 for none), whether it
    // takes a request for other rows (yes by default), every request made,
    // and what it shows (the screen as last flushed, cut to its rows).
    int terminalRows;
    int terminalColumns;               // 80 by default
    bool terminalTakesRows;
    std::vector<int> rowRequests;
    RenderState terminal;
    // Bookkeeping of the spin check.
    int64_t pollMoment;
    int pollsAtMoment;
};

extern FakePlatform fake;

// The exception by which the fake ends the program.
struct FakeProgramExit {
    int code;
};
// Thrown when the code would wait for ever: no key is scheduled and the wait
// has no deadline, or it polls without end while the clock stands still.
struct FakeStall {};

// A fresh platform: clock at 0, time of day 12:00:00.00, no keys, no files,
// an empty local screen of 25 rows.
void fakeReset();
// A local key at the given moment (microseconds on the fake clock).
void fakeKeyAt(int64_t dueMicros, uint8_t byte);
// Local keys due now, in order.
void fakeType(const std::string& keys);
// Bytes from the caller at the given moment / due now.
void fakeLineAt(int64_t dueMicros, uint8_t byte);
void fakeLineSend(const std::string& bytes);
void fakeSetFile(const std::string& name, const std::string& contents);
// Contents of a file, or "<missing>".
std::string fakeFile(const std::string& name);
bool fakeHasFile(const std::string& name);
// The rows of the local screen joined by newlines.
std::string fakeScreenText();
// One row of what the sysop's terminal shows (at the last flush); empty
// below the terminal's last row or the screen's.
std::string fakeTerminalRowText(int row);

// Draws the next randomBelow calls return, in order (each taken modulo the
// range asked for); when empty, draws come from a fixed sequence.
void fakeQueueRandom(std::initializer_list<uint32_t> draws);
