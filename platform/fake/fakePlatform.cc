#include "platform/fake/fakePlatform.h"

#include "platform/fake/fakeNodeConsole.h"
#include "platform/fake/fakeSpeaker.h"

#include "platform/callerLine.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/environment.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "platform/waitInput.h"

FakePlatform fake;

static ExitHandler currentHandler = nullptr;
static bool exiting = false;

static std::string upper(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    }
    return out;
}

void fakeReset() {
    fake = FakePlatform{};
    fake.dayStart = TimeOfDay{12, 0, 0, 0};
    fake.lineAvailable = true;
    fake.hangupMicros = -1;
    currentHandler = nullptr;
    exiting = false;
    screenReset(25);
    localScreen.bellCount = 0;
    fakeSpeakerReset();
    fakeNodeConsoleReset();
}

// Inputs stay in the order of their moments.
static void schedule(std::deque<FakeInput>& queue, int64_t dueMicros, uint8_t byte) {
    auto it = queue.end();
    while (it != queue.begin() && (it - 1)->dueMicros > dueMicros) --it;
    queue.insert(it, FakeInput{dueMicros, byte});
}

void fakeKeyAt(int64_t dueMicros, uint8_t byte) { schedule(fake.localKeys, dueMicros, byte); }

void fakeLineAt(int64_t dueMicros, uint8_t byte) { schedule(fake.lineInput, dueMicros, byte); }

void fakeLineSend(const std::string& bytes) {
    for (unsigned char ch : bytes) fakeLineAt(fake.nowMicros, ch);
}

void fakeType(const std::string& keys) {
    for (unsigned char ch : keys) fakeKeyAt(fake.nowMicros, ch);
}

void fakeSetFile(const std::string& name, const std::string& contents) {
    fake.files[upper(name)] = contents;
    fake.fileNames[upper(name)] = name;
}

std::string fakeFile(const std::string& name) {
    auto it = fake.files.find(upper(name));
    return it == fake.files.end() ? "<missing>" : it->second;
}

bool fakeHasFile(const std::string& name) { return fake.files.count(upper(name)) != 0; }

// Clock.

void clockTimeOfDay(TimeOfDay& time) {
    int64_t start = ((fake.dayStart.hour * 60LL + fake.dayStart.minute) * 60 +
                     fake.dayStart.second) * 100 + fake.dayStart.hundredths;
    int64_t now = (start + fake.nowMicros / 10000) % 8640000;
    time.hundredths = static_cast<int>(now % 100);
    time.second = static_cast<int>(now / 100 % 60);
    time.minute = static_cast<int>(now / 6000 % 60);
    time.hour = static_cast<int>(now / 360000);
}

int64_t clockMicros() { return fake.nowMicros; }

// As on the real line, a hang-up ends a pause early.
static void sleepTo(int64_t micros) {
    if (fake.lineOpened && fake.hangupMicros >= fake.nowMicros && fake.hangupMicros < micros) {
        micros = fake.hangupMicros;
    }
    if (micros > fake.nowMicros) fake.nowMicros = micros;
}

void clockSleepMs(int milliseconds) {
    fake.sleeps.push_back(milliseconds);
    if (milliseconds > 0) sleepTo(fake.nowMicros + milliseconds * 1000LL);
}

void clockSleepUntil(int64_t micros) { sleepTo(micros); }

// Keyboard.

static bool keyDue() { return !fake.localKeys.empty() && fake.localKeys.front().dueMicros <= fake.nowMicros; }

bool keyboardKeyWaiting() { return keyDue(); }

std::string fakeScreenText() {
    std::string text;
    for (int row = 1; row <= localScreen.rows; ++row) text += screenRowText(row) + "\n";
    return text;
}

uint8_t keyboardReadKey() {
    if (fake.captureScreens) fake.screensAtKeyReads.push_back(fakeScreenText());
    if (fake.localKeys.empty()) throw FakeStall{};
    if (!keyDue()) fake.nowMicros = fake.localKeys.front().dueMicros;
    uint8_t byte = fake.localKeys.front().byte;
    fake.localKeys.pop_front();
    return byte;
}

std::string keyboardReadLine(size_t maxLength) {
    std::string line;
    for (;;) {
        uint8_t key = keyboardReadKey();
        if (key == 13) break;
        if (key == 0) {
            keyboardReadKey();
            continue;
        }
        if (key == 8) {
            if (!line.empty()) {
                line.pop_back();
                screenWriteText("\b \b");
            }
            continue;
        }
        if (line.size() < maxLength) {
            line += static_cast<char>(key);
            screenWriteChar(key);
        }
    }
    screenNewLine();
    return line;
}

// The blocking wait.

static bool lineDue() {
    return fake.lineOpened && !fake.lineInput.empty() && fake.lineInput.front().dueMicros <= fake.nowMicros;
}

static bool hungUp() { return fake.hangupMicros >= 0 && fake.nowMicros >= fake.hangupMicros; }

// The earlier of two moments, -1 standing for never.
static int64_t earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

void waitForInput(int64_t deadlineMicros) {
    ++fake.waits;
    if (keyDue() || lineDue() || (fake.lineOpened && hungUp())) return;
    int64_t next = fake.localKeys.empty() ? -1 : fake.localKeys.front().dueMicros;
    if (fake.lineOpened) {
        if (!fake.lineInput.empty()) next = earlier(next, fake.lineInput.front().dueMicros);
        next = earlier(next, fake.hangupMicros);
    }
    next = earlier(next, deadlineMicros);
    if (next < 0) throw FakeStall{};
    if (next > fake.nowMicros) fake.nowMicros = next;
}

// The caller's line.

void lineExpected(bool expected) { fake.lineExpected = expected; }

bool lineOpen() {
    fake.lineOpened = fake.lineAvailable;
    return fake.lineOpened;
}

void lineRelease() {
    if (fake.lineOpened) ++fake.drains;
    fake.lineOpened = false;
}

bool lineIsOpen() { return fake.lineOpened; }

void lineWriteByte(uint8_t byte) {
    if (fake.lineOpened && !hungUp()) fake.lineOutput += static_cast<char>(byte);
}

void lineWrite(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) lineWriteByte(bytes[i]);
}

bool lineByteReady() { return lineDue(); }

bool lineReadByte(uint8_t& byte) {
    if (!lineDue()) {
        byte = 0;
        return false;
    }
    byte = fake.lineInput.front().byte;
    fake.lineInput.pop_front();
    return true;
}

bool lineCarrierLost() { return !fake.lineOpened || hungUp(); }

void lineDrain() { ++fake.drains; }

void lineSetRate(int bitsPerSecond) { fake.lineRate = bitsPerSecond; }

// Exit chain.

ExitHandler exitSetHandler(ExitHandler handler) {
    ExitHandler previous = currentHandler;
    currentHandler = handler;
    return previous;
}

void exitProgram(int code) {
    if (!exiting) {
        exiting = true;
        while (currentHandler != nullptr) {
            ExitHandler handler = currentHandler;
            currentHandler = nullptr;
            handler();
        }
    }
    fake.terminalStopped = true;
    exiting = false;
    throw FakeProgramExit{code};
}

void exitChainStart() {}

// Terminal.

bool terminalStart() { return true; }
bool terminalPresent() { return true; }
void terminalFlush() {}
void terminalStop() { fake.terminalStopped = true; }
void terminalSuspend() {}
void terminalResume() {}

// Command line.

void commandLineSet(int, char**) {}
int commandLineCount() { return static_cast<int>(fake.args.size()); }
std::string commandLineParameter(int n) {
    if (n < 1 || n > static_cast<int>(fake.args.size())) return "";
    return fake.args[n - 1];
}

// Files.

bool fileCanRead(const std::string& name) { return fakeHasFile(name); }

int fileReadAll(const std::string& name, std::string& contents) {
    if (fake.failNextRead != 0) {
        int error = fake.failNextRead;
        fake.failNextRead = 0;
        return error;
    }
    auto it = fake.files.find(upper(name));
    if (it == fake.files.end()) return fileErrorNotFound;
    contents = it->second;
    return 0;
}

int fileReplace(const std::string& name, const std::string& contents) {
    if (fake.failNextReplace != 0) {
        int error = fake.failNextReplace;
        fake.failNextReplace = 0;
        return error;
    }
    if (!fakeHasFile(name)) fake.fileNames[upper(name)] = name;
    fake.files[upper(name)] = contents;
    return 0;
}

void fileRemoveLeftovers(const std::string&) { ++fake.leftoverSweeps; }

int fileLock(const std::string&, FileLock& lock) {
    ++fake.locksHeld;
    lock.handle = fake.locksHeld;
    return 0;
}

void fileUnlock(FileLock& lock) {
    if (lock.handle > 0) --fake.locksHeld;
    lock.handle = 0;
}

// Random numbers.

void fakeQueueRandom(std::initializer_list<uint32_t> draws) {
    for (uint32_t draw : draws) fake.randomDraws.push_back(draw);
}

void randomSeed(uint32_t seed) { fake.randomState = seed; }

uint32_t randomBelow(uint32_t range) {
    if (!fake.randomDraws.empty()) {
        uint32_t draw = fake.randomDraws.front();
        fake.randomDraws.pop_front();
        return draw % range;
    }
    fake.randomState = fake.randomState * 1103515245u + 12345u;
    return (fake.randomState >> 16) % range;
}

// Environment and child programs.

std::string environmentValue(const std::string& name) {
    auto it = fake.environment.find(name);
    return it == fake.environment.end() ? "" : it->second;
}

void shellRun(const std::string& program) { fake.shellRuns.push_back(program); }
