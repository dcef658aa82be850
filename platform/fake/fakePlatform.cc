/*
 * Answers the platform layer's calls from one shared state, fake, measured against the clock
 * inside it. Scheduled input becomes visible once nowMicros reaches its moment, and a call that
 * must wait jumps the clock straight to the next thing that can end the wait. Before such a jump
 * the bytes held by a batch are sent and the local screen is drawn, and both may cost time
 * themselves. A test starts with fakeReset, because several fields need a starting value other
 * than zero, and it catches the exceptions that stand for the program's end and for an endless
 * wait.
 */
#include "platform/fake/fakePlatform.h"

#include "platform/fake/fakeLog.h"
#include "platform/fake/fakeNodeWatch.h"
#include "platform/fake/fakeLeague.h"
#include "platform/fake/fakeSpeaker.h"
#include "platform/fake/fakeWatchLink.h"

#include "codec/screen.h"
#include "platform/callerLine.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/environment.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "platform/waitInput.h"

FakePlatform fake;

static std::string upper(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        // Only a to z change; all other bytes, accented letters included, are kept and must match
        // exactly.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    }
    return out;
}

void fakeReset() {
    fake = FakePlatform{};
    fake.dayStart = TimeOfDay{12, 0, 0, 0};
    fake.lineAvailable = true;
    // A door started by a host has its caller on the standard input and
    // output unless the test says otherwise.
    fake.standardIoUsable = true;
    fake.standardIoKind = StandardIoKind::doorsTerminal;
    // Zero would mean a caller who hangs up at the very start, so never has to be set explicitly.
    fake.hangupMicros = -1;
    fake.lineTelnet = true;
    fake.terminalRows = 25;
    fake.terminalColumns = 80;
    fake.terminalTakesRows = true;
    fake.terminal.terminalRows = 25;
    fake.terminal.terminalColumns = 80;
    // No moment of the clock, which starts at 0, so the first look for input starts a fresh count.
    fake.pollMoment = -1;
    fake.stallSeconds = -1;
    exitSetHandler(nullptr);
    exitChainRearm();
    screenReset(25);
    localScreen.bellCount = 0;
    fakeSpeakerReset();
    fakeLogReset();
    fakeNodeWatchReset();
    fakeLeagueReset();
    fakeWatchLinkReset();
}

// Inputs stay in the order of their moments.
static void schedule(std::deque<FakeInput>& queue, int64_t dueMicros, uint8_t byte) {
    // Searching from the back and stopping at an equal moment keeps bytes of one moment in the
    // order given. fakeType and fakeLineSend rely on this, as they give a whole string the same
    // moment.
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
    // Setting a file again also replaces the spelling under which it is listed, whereas
    // fileReplace keeps the spelling of a file that exists.
    fake.fileNames[upper(name)] = name;
}

std::string fakeFile(const std::string& name) {
    auto it = fake.files.find(upper(name));
    return it == fake.files.end() ? "<missing>" : it->second;
}

bool fakeHasFile(const std::string& name) { return fake.files.count(upper(name)) != 0; }

// Clock.

void clockTimeOfDay(TimeOfDay& time) {
    // Counted in hundredths of a second since midnight: 12:00:00.00 is 4320000.
    int64_t start = ((fake.dayStart.hour * 60LL + fake.dayStart.minute) * 60 +
                     fake.dayStart.second) * 100 + fake.dayStart.hundredths;
    int64_t stepped = 0;
    for (const FakeDayStep& step : fake.daySteps) {
        // Steps add up, and each counts from its own moment on, so their order in the list does
        // not matter.
        if (fake.nowMicros >= step.atMicros) stepped += step.byMicros;
    }
    const int64_t day = 8640000;
    // The remainder is taken twice because steps back can make the sum negative. From midnight, a
    // step of -1000000 micros gives -100, which becomes 8639900, or 23:59:59.00.
    int64_t now = ((start + (fake.nowMicros + stepped) / 10000) % day + day) % day;
    time.hundredths = static_cast<int>(now % 100);
    time.second = static_cast<int>(now / 100 % 60);
    time.minute = static_cast<int>(now / 6000 % 60);
    time.hour = static_cast<int>(now / 360000);
}

int64_t clockMicros() { return fake.nowMicros; }

// A moment that has come already returns at once; one still to come is
// reached late by wakeLateMicros.
static void wakeAt(int64_t micros) {
    if (micros > fake.nowMicros) fake.nowMicros = micros + fake.wakeLateMicros;
}

// As on the real line, a hang-up ends a pause early.
static void sleepTo(int64_t micros) {
    // A hang-up already in the past does not shorten the pause, so the clock still advances for
    // code that goes on pausing afterwards. The -1 for never fails the same test.
    if (fake.lineOpened && fake.hangupMicros >= fake.nowMicros && fake.hangupMicros < micros) {
        micros = fake.hangupMicros;
    }
    wakeAt(micros);
}

static void sendHeld();

// As the real pause, the moment is taken before the screen is drawn.
void clockSleepMs(int milliseconds) {
    // Pauses of zero or less are recorded too and still send the held bytes, but they neither draw
    // nor count as a wake-up.
    fake.sleeps.push_back(milliseconds);
    sendHeld();
    if (milliseconds <= 0) return;
    ++fake.wakeUps;
    // Sending held bytes comes before this moment and lengthens the call, while drawing comes
    // after it and uses up the pause. With a pause of 10 ms and a drawing cost of 3 ms, the clock
    // moves 10 ms in all; a drawing cost of 15 ms makes it 15.
    int64_t due = fake.nowMicros + milliseconds * 1000LL;
    terminalFlush();
    sleepTo(due);
}

void clockSleepUntil(int64_t micros) {
    sendHeld();
    ++fake.wakeUps;
    terminalFlush();
    sleepTo(micros);
}

void clockPauseUntil(int64_t micros) { clockSleepUntil(micros); }

static void countPoll() {
    ++fake.polls;
    if (fake.nowMicros != fake.pollMoment) {
        fake.pollMoment = fake.nowMicros;
        fake.pollsAtMoment = 0;
    }
    // The present look is counted before the test, so a million looks at one moment pass and the
    // next one throws.
    if (++fake.pollsAtMoment > 1000000) throw FakeStall{};
}

// Keyboard.

static bool keyDue() { return !fake.localKeys.empty() && fake.localKeys.front().dueMicros <= fake.nowMicros; }

bool keyboardKeyWaiting() {
    countPoll();
    return keyDue();
}

// Does not count as a look, so asking for the arrival moment does not bring the spin check nearer.
int64_t keyboardKeyArrivedMicros() { return keyDue() ? fake.localKeys.front().dueMicros : -1; }

std::string fakeScreenText() {
    std::string text;
    for (int row = 1; row <= localScreen.rows; ++row) text += screenRowText(row) + "\n";
    return text;
}

std::string fakeTerminalRowText(int row) {
    const Screen& shown = fake.terminal.drawn;
    // Both heights limit the row, since the terminal may have fewer or more rows than the drawn
    // screen. Rows and columns count from 1, the cells from 0.
    if (!fake.terminal.valid || row < 1 || row > shown.rows || row > fake.terminal.terminalRows) return "";
    std::string text;
    for (int column = 1; column <= screenColumns; ++column) {
        text += static_cast<char>(shown.cells[row - 1][column - 1].ch);
    }
    return text;
}

uint8_t keyboardReadKey() {
    // Taken from localScreen before any flush, so it includes what the code has drawn but not yet
    // sent to the terminal.
    if (fake.captureScreens) fake.screensAtKeyReads.push_back(fakeScreenText());
    sendHeld();
    // A key that is already due is returned without drawing the screen or counting a wake-up.
    if (!keyDue()) {
        ++fake.wakeUps;
        terminalFlush();
    }
    if (fake.localKeys.empty()) throw FakeStall{};
    // Drawing may have carried the clock past the key's moment, so this is asked again. Otherwise
    // the clock jumps to the first key, as no deadline or hang-up ends this read.
    if (!keyDue()) wakeAt(fake.localKeys.front().dueMicros);
    uint8_t byte = fake.localKeys.front().byte;
    fake.localKeys.pop_front();
    return byte;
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
    sendHeld();
    ++fake.waits;
    ++fake.wakeUps;
    // Checked after sendHeld, whose cost may have made something due. Input that is already there
    // ends the wait before anything is drawn.
    if (keyDue() || lineDue() || (fake.lineOpened && hungUp()) || fakeWatchInputDue()) return;
    terminalFlush();
    int64_t next = fake.localKeys.empty() ? -1 : fake.localKeys.front().dueMicros;
    next = earlier(next, fakeWatchNextInput());
    // Bytes and a hang-up can end the wait only while the line is open. With a key at 500, a
    // hang-up at 300 and a deadline of 400, the wait ends at 300, plus wakeLateMicros.
    if (fake.lineOpened) {
        if (!fake.lineInput.empty()) next = earlier(next, fake.lineInput.front().dueMicros);
        next = earlier(next, fake.hangupMicros);
    }
    next = earlier(next, deadlineMicros);
    // A negative deadline means none, so this is reached when neither an input, a hang-up nor a
    // deadline could ever end the wait.
    if (next < 0) throw FakeStall{};
    wakeAt(next);
}

void waitForLocalInput(int64_t deadlineMicros) {
    sendHeld();
    ++fake.waits;
    ++fake.wakeUps;
    // Unlike waitForInput, bytes from the caller do not end this wait and stay queued, but a
    // hang-up on an open line still does.
    if (keyDue() || (fake.lineOpened && hungUp()) || fakeWatchInputDue()) return;
    terminalFlush();
    int64_t next = fake.localKeys.empty() ? -1 : fake.localKeys.front().dueMicros;
    next = earlier(next, fakeWatchNextInput());
    if (fake.lineOpened) next = earlier(next, fake.hangupMicros);
    next = earlier(next, deadlineMicros);
    if (next < 0) throw FakeStall{};
    wakeAt(next);
}

// The caller's line.

void lineSetRemoteCaller(bool remote) { fake.remoteCaller = remote; }

bool lineOpen() {
    if (fake.lineOpened) return true;
    fake.lineOpened = fake.lineAvailable;
    return fake.lineOpened;
}

void lineRelease() {
    // Must come before the line is marked closed, because sendHeld drops the bytes of a closed
    // line.
    sendHeld();
    if (fake.lineOpened) ++fake.drains;
    fake.lineOpened = false;
}

bool lineIsOpen() { return fake.lineOpened; }

// A write takes its time, and its bytes are on the line when it ends.
static void writeNow(const uint8_t* bytes, int count, bool batched) {
    // The cost is added first, so all bytes of one write carry the moment it ends. With 100 per
    // write and 10 per byte, five bytes written at 0 are stamped 150.
    fake.nowMicros += fake.lineWriteMicros + fake.lineByteMicros * count;
    fake.lineWriteSizes.push_back(count);
    for (int i = 0; i < count; ++i) {
        fake.lineOutput += static_cast<char>(bytes[i]);
        fake.lineOutputMicros.push_back(fake.nowMicros);
        fake.lineOutputBatched.push_back(batched);
    }
}

// A batch's bytes leave as one write at its end, at the next wait, or when
// the program ends; a hang-up drops them.
static void sendHeld() {
    if (fake.lineHeld.empty()) return;
    std::string held;
    // Emptied before the check below, so bytes dropped by a closed line or a hang-up cannot turn
    // up in a later send.
    held.swap(fake.lineHeld);
    if (!fake.lineOpened || hungUp()) return;
    writeNow(reinterpret_cast<const uint8_t*>(held.data()), static_cast<int>(held.size()), true);
}

void lineWrite(const uint8_t* bytes, int count) {
    if (!fake.lineOpened || hungUp() || count <= 0) return;
    // Once the exit chain has begun, bytes go out at once even inside a batch, without waiting for
    // its end.
    if (fake.lineBatchDepth > 0 && !exitChainBegun()) {
        fake.lineHeld.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
        return;
    }
    writeNow(bytes, count, fake.lineBatchDepth > 0);
}

void lineBatchBegin() { ++fake.lineBatchDepth; }

void lineBatchEnd() {
    // Only the end of the outermost batch sends: going from 2 to 1 keeps holding. An end without a
    // beginning changes nothing, so the depth cannot go below zero.
    if (fake.lineBatchDepth > 0 && --fake.lineBatchDepth == 0) sendHeld();
}

void lineWriteByte(uint8_t byte) { lineWrite(&byte, 1); }

bool lineByteReady() {
    countPoll();
    return lineDue();
}

bool lineReadByte(uint8_t& byte) {
    countPoll();
    if (!lineDue()) {
        // The byte is set to 0 when none is due, so the caller must go by the result to tell that
        // from a received 0.
        byte = 0;
        return false;
    }
    byte = fake.lineInput.front().byte;
    fake.lineInput.pop_front();
    return true;
}

bool linePeekByte(uint8_t& byte) {
    // Leaves the byte in the queue and, unlike lineReadByte, does not count as a look.
    byte = lineDue() ? fake.lineInput.front().byte : 0;
    return lineDue();
}

int64_t lineByteArrivedMicros() { return lineDue() ? fake.lineInput.front().dueMicros : -1; }

// A line that was never opened or has been released counts as lost too.
bool lineCarrierLost() { return !fake.lineOpened || hungUp(); }

bool lineCallerStoppedReading() { return fake.lineStoppedReading && hungUp(); }

void lineSetStallLimit(int seconds) { fake.stallSeconds = seconds; }

void lineDrain() {
    sendHeld();
    ++fake.drains;
}

void lineSetRate(uint32_t bitsPerSecond) { fake.lineRate = bitsPerSecond; }

void lineSetNamed(const std::string& setting) { fake.namedLine = setting; }

void lineSetSource(LineSource source, int handle) {
    fake.lineSourceKind = static_cast<int>(source);
    fake.lineSourceHandle = handle;
}

bool lineHandleUsable(LineSource source, int handle) {
    const std::vector<int>& usable = source == LineSource::socketHandle ? fake.usableSockets : fake.usableTerminals;
    // Standard input and output are refused whatever the handle; lineStandardIoUsable answers for
    // them.
    if (source == LineSource::standardIo) return false;
    for (int fd : usable) {
        if (fd == handle) return true;
    }
    return false;
}

bool lineStandardIoUsable() { return fake.standardIoUsable; }

StandardIoKind lineStandardIoKind() {
    return fake.standardIoUsable ? fake.standardIoKind : StandardIoKind::none;
}

void lineSetTelnet(bool on) { fake.lineTelnet = on; }

bool lineTelnetDropped() {
    bool dropped = fake.lineTelnetDropped;
    fake.lineTelnetDropped = false;
    return dropped;
}

// Exit chain.

// The program's end is an exception the test catches; the next program of
// the same test may end again.
void exitProgram(int code) {
    // The throw below can leave batches without their end. Clearing the depth keeps a later
    // program in the same test from starting inside one, and what was held goes out before the
    // exit chain runs.
    fake.lineBatchDepth = 0;
    sendHeld();
    exitChainRun(code);
    fake.terminalStopped = true;
    // Has to come before the throw, since nothing after it runs.
    exitChainRearm();
    throw FakeProgramExit{code};
}

void exitChainStart() {}

void exitPrepareCrashLog(const std::string& path) { fake.crashLogPath = path; }

void exitPrepareCrashLine(int signalNumber, const std::string& line) { fake.crashLines[signalNumber] = line; }

// Terminal.

bool terminalStart() { return true; }
bool terminalPresent() { return !fake.headless; }
// Drawing takes its time when it sends anything to the terminal.
void terminalFlush() {
    std::string frame;
    // Copied at each flush, so a size changed by the test or by terminalRequestRows takes effect
    // at the next drawing.
    fake.terminal.terminalRows = fake.terminalRows;
    fake.terminal.terminalColumns = fake.terminalColumns;
    screenRender(fake.terminal, localScreen, frame);
    // Nothing changed on the terminal, so no flush is counted and no time passes.
    if (frame.empty()) return;
    ++fake.flushes;
    fake.nowMicros += fake.flushMicros + fake.flushByteMicros * static_cast<int64_t>(frame.size());
}
void terminalStop() { fake.terminalStopped = true; }
int terminalRows() { return fake.terminalRows; }
int terminalColumns() { return fake.terminalRows > 0 ? fake.terminalColumns : 0; }
int terminalRequestRows(int rows) {
    // Refused requests are recorded as well; the result is the number of rows in force, which the
    // caller must use instead of the number asked for.
    fake.rowRequests.push_back(rows);
    if (fake.terminalRows > 0 && fake.terminalTakesRows) fake.terminalRows = rows;
    return fake.terminalRows;
}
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

int folderList(FolderListing& listing) {
    ++fake.folderListings;
    listing = FolderListing{};
    listing.listed = true;
    for (const auto& [upperName, name] : fake.fileNames) {
        // A name stays in fileNames even if a test erases its entry from files, so only names that
        // still have contents are listed.
        if (fake.files.count(upperName) != 0) listing.entries.push_back({name, true});
    }
    return 0;
}

// The files live under their upper-cased names, so every lookup finds a
// name whatever its case; the listing only counts.
// As the real platform, a name not held as given has the folder listed,
// once for the listing's work.
static void lookUp(FolderListing& folder, const std::string& name) {
    // Names with a folder part never cause a listing, and one already made is used again for all
    // further names.
    if (name.find('/') != std::string::npos || folder.listed) return;
    auto it = fake.fileNames.find(upper(name));
    // A file created as Log.txt and asked for as LOG.TXT is found, but it costs a listing because
    // the spelling differs.
    bool asGiven = it != fake.fileNames.end() && it->second == name && fakeHasFile(name);
    if (!asGiven) folderList(folder);
}

// A name some file lies under is a folder, which is no regular file.
int fileOpenError(FolderListing& folder, const std::string& name) {
    lookUp(folder, name);
    if (fakeHasFile(name)) return 0;
    std::string under = upper(name);
    // The closing slash keeps a folder name from matching a longer file name: SAVE must match
    // SAVE/A.DAT but not SAVED.DAT.
    if (under.empty() || under.back() != '/') under += '/';
    for (const auto& file : fake.files) {
        if (file.first.rfind(under, 0) == 0) return fileErrorNotAFile;
    }
    return fileErrorNotFound;
}
bool fileCanRead(FolderListing& folder, const std::string& name) { return fileOpenError(folder, name) == 0; }

int fileReadAll(FolderListing& folder, const std::string& name, std::string& contents, size_t maxBytes) {
    lookUp(folder, name);
    // The prepared error comes before the file is even looked for, and it is cleared so that it
    // hits one read only. On every failure here contents is left as it was.
    if (fake.failNextRead != 0) {
        int error = fake.failNextRead;
        fake.failNextRead = 0;
        return error;
    }
    auto it = fake.files.find(upper(name));
    if (it == fake.files.end()) return fileErrorNotFound;
    // A file of exactly maxBytes is still read.
    if (it->second.size() > maxBytes) return fileErrorTooBig;
    contents = it->second;
    return 0;
}

int fileReplace(FolderListing& folder, const std::string& name, const std::string& contents) {
    lookUp(folder, name);
    // The one-time error is tried first, then the error tied to the name, then the full disk. A
    // replace stopped by either of the first two does not count towards replacesUntilFull.
    if (fake.failNextReplace != 0) {
        int error = fake.failNextReplace;
        fake.failNextReplace = 0;
        return error;
    }
    auto named = fake.replaceErrors.find(upper(name));
    if (named != fake.replaceErrors.end()) return named->second;
    // The count stops at 1 and stays there. Starting from 3, two replaces succeed while it falls
    // to 1, and the third and all later ones fail.
    if (fake.replacesUntilFull == 1) return fileErrorWrite;
    if (fake.replacesUntilFull > 1) --fake.replacesUntilFull;
    if (!fakeHasFile(name)) fake.fileNames[upper(name)] = name;
    fake.files[upper(name)] = contents;
    return 0;
}

void fileRemoveLeftovers(FolderListing& folder, const std::string& name) {
    // Lists the folder even for a name held exactly as given, unlike lookUp. No file is removed;
    // the call is only counted.
    if (!folder.listed && name.find('/') == std::string::npos) folderList(folder);
    ++fake.leftoverSweeps;
}

// A lookup on its own: counted, and as the real one it lists the folder
// for a name not held as given.
bool fileCanRead(const std::string& name) {
    ++fake.unlistedLookups;
    FolderListing alone;
    return fileCanRead(alone, name);
}
int fileOpenError(const std::string& name) {
    ++fake.unlistedLookups;
    FolderListing alone;
    return fileOpenError(alone, name);
}
int fileReadAll(const std::string& name, std::string& contents, size_t maxBytes) {
    ++fake.unlistedLookups;
    FolderListing alone;
    return fileReadAll(alone, name, contents, maxBytes);
}
int fileReplace(const std::string& name, const std::string& contents) {
    ++fake.unlistedLookups;
    FolderListing alone;
    return fileReplace(alone, name, contents);
}
void fileRemoveLeftovers(const std::string& name) {
    ++fake.unlistedLookups;
    FolderListing alone;
    fileRemoveLeftovers(alone, name);
}

// The name is ignored, so two locks on one file both succeed; tests can check locksHeld for
// balance.
int fileLock(const std::string&, FileLock& lock) {
    if (fake.failNextLock != 0) {
        int error = fake.failNextLock;
        fake.failNextLock = 0;
        lock.handle = 0;
        return error;
    }
    ++fake.locksHeld;
    lock.handle = fake.locksHeld;
    return 0;
}

void fileUnlock(FileLock& lock) {
    // A failed lock has handle 0, and so has one already released, so unlocking either leaves the
    // count alone.
    if (lock.handle > 0) --fake.locksHeld;
    lock.handle = 0;
}

// Random numbers.

void fakeQueueRandom(std::initializer_list<uint32_t> draws) {
    for (uint32_t draw : draws) fake.randomDraws.push_back(draw);
}

void randomSeed(uint32_t seed) { fake.randomState = seed; }

// The range must not be 0, as both paths divide by it. A queued draw of 7 with a range of 5 gives
// 2 and leaves randomState unmoved.
uint32_t randomBelow(uint32_t range) {
    if (!fake.randomDraws.empty()) {
        uint32_t draw = fake.randomDraws.front();
        fake.randomDraws.pop_front();
        return draw % range;
    }
    // The unsigned product wraps at 32 bits, and only the upper 16 bits are used, so these results
    // stay below 65536. Seeded with 1, the state becomes 1103527590, whose upper half is 16838; a
    // range of 6 then gives 2.
    fake.randomState = fake.randomState * 1103515245u + 12345u;
    return (fake.randomState >> 16) % range;
}

// Environment and child programs.

std::string environmentValue(const std::string& name) {
    // Names are matched with their case, unlike file names, and an unset variable reads the same
    // as an empty one.
    auto it = fake.environment.find(name);
    return it == fake.environment.end() ? "" : it->second;
}

void shellRun(const std::string& program) { fake.shellRuns.push_back(program); }
