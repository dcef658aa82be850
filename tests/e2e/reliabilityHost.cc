/*
 * Runs the door as a child process with a pty or a socket pair as the caller's line, collects what
 * it writes, and plays its game by answering prompts. hostStart fills a DoorRun, which the other
 * run functions share. Every wait goes through pump, which performs a due hang-up or signal,
 * appends output to run.caller and run.sysop and notes the door's exit. playOn searches run.caller
 * for prompts and keeps its place in PlayState, so it can be called again to go on. Terminal
 * checks and log reads belong before hostClose, which closes the descriptors and deletes the log.
 */
#include "tests/e2e/reliabilityHost.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vterm.h>

#include <fstream>
#include <atomic>
#include <mutex>
#include <thread>
#include <sstream>

extern char** environ;

// Descriptors are made close-on-exec when they are made and doors are forked
// one at a time, so no door inherits the line of another (a door holding
// another's pty master would keep that line up after its host hangs up).
static std::mutex startMutex;

// Gives other code that forks the lock hostStart takes. The mutex is not recursive, so calling
// hostStart while holding it would deadlock.
std::mutex& hostStartMutex() { return startMutex; }

// The longest single poll in pump, and so roughly how late a due action or the door's exit is
// noticed.
static const int sliceMs = 5;
// A prompt is answered this long after it came, once the door is sure to be
// waiting (it throws away keys that arrive before its wait begins).
static const int64_t answerDelayUs = 40000;
// A key that brought no output for this long was thrown away; it is typed again.
static const int64_t retypeUs = 2500000;

// Monotonic time, so a change of the system's date cannot stretch or cut short a deadline or a
// measured latency.
int64_t hostNowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The sysop's terminal has a row below the door's 25-row screen, as a
// terminal usually has, so the door's last screen stays in view.
static bool openPty(int& master, int& slave, int rows) {
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        close(master);
        return false;
    }
    // The host keeps this slave end open as well. Its modes can then still be read after the door
    // has gone, and output the door left behind stays readable at the master.
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return false;
    }
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &ws);
    // readInto reads until nothing is left, so a blocking master would hang it.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

// The -1 marks the descriptor as closed, so a second call does nothing instead of closing a number
// that has since been reused.
static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Overwrites run without closing what it held, so pass a fresh one or one that hostClose has
// finished with. True means that the fork succeeded; a door that could not be executed shows up
// later as exit code 127.
bool hostStart(DoorRun& run, const std::string& dir, const DoorOptions& options) {
    std::lock_guard<std::mutex> guard(startMutex);
    run = DoorRun{};
    run.line = options.line;
    int doorLine = -1;
    if (options.line == CallerLineKind::pty) {
        if (!openPty(run.callerFd, run.callerSlaveFd, 25)) return false;
        // Taken before the fork, so these are the modes the door finds and has to put back.
        tcgetattr(run.callerSlaveFd, &run.callerModesBefore);
        doorLine = run.callerSlaveFd;
    } else {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        run.callerFd = pair[0];
        doorLine = pair[1];
        // The two ends of a socket pair have separate status flags, so the door's end stays
        // blocking.
        fcntl(run.callerFd, F_SETFL, fcntl(run.callerFd, F_GETFL) | O_NONBLOCK);
    }
    if (options.sysopTerminal) {
        if (!openPty(run.sysopFd, run.sysopSlaveFd, 26)) {
            hostClose(run);
            return false;
        }
        tcgetattr(run.sysopSlaveFd, &run.sysopModesBefore);
    }
    // Takes the door's stderr, which would otherwise mix with the bytes on the caller's line.
    char logName[] = "/tmp/clayv-door-log-XXXXXX";
    int log = mkostemp(logName, O_CLOEXEC);
    if (log < 0) {
        hostClose(run);
        return false;
    }
    run.logPath = logName;

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        // The inherited TERM is dropped, so that the one added below is not a second entry beside
        // it.
        if (strncmp(*e, "TERM=", 5) == 0) continue;
        envText.push_back(*e);
    }
    envText.push_back("TERM=xterm-256color");
    for (const std::string& e : options.env) envText.push_back(e);
    // These vectors hold pointers into envText, path and parameter, which must not change from
    // here on. All of it is built before the fork because other threads may be running, and a
    // child of a threaded process should not allocate memory before exec.
    std::vector<char*> envp, args;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = RANGEDOOR_PATH;
    std::string parameter = options.parameter;
    args.push_back(path.data());
    if (!parameter.empty()) args.push_back(parameter.data());
    args.push_back(nullptr);
    int sysopSlave = run.sysopSlaveFd;

    pid_t pid = fork();
    if (pid == 0) {
        // The signal mask and ignored signals survive exec. Without this reset a door could
        // inherit a blocked or ignored SIGHUP or SIGTERM from the test runner.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
        // TIOCSCTTY needs a session leader that has no controlling terminal, so the new session
        // comes first.
        setsid();
        if (sysopSlave >= 0) ioctl(sysopSlave, TIOCSCTTY, 0);
        // dup2 makes copies without close-on-exec, so descriptors 0, 1 and 2 reach the door while
        // the originals close at exec.
        dup2(doorLine, 0);
        dup2(doorLine, 1);
        dup2(log, 2);
        if (chdir(dir.c_str()) == 0) execve(args[0], args.data(), envp.data());
        // _exit leaves out the exit handlers and does not flush stdio buffers copied from the
        // parent, which would print their text twice.
        _exit(127);
    }
    close(log);
    // With the host's copy gone, the host reads end of file once the door has closed its end. A
    // pty's slave stays in run for the mode checks.
    if (options.line == CallerLineKind::socket) close(doorLine);
    if (pid < 0) {
        hostClose(run);
        return false;
    }
    run.pid = pid;
    run.startedUs = hostNowUs();
    return true;
}

// Appends whatever is ready and returns at end of file, on an empty line (EAGAIN) or on another
// error. The descriptor must be non-blocking.
static void readInto(int fd, std::string& out) {
    if (fd < 0) return;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

// Collects the exit status once; later calls return at the first test. exitedUs is the time the
// exit was noticed, not the moment it happened.
static void reap(DoorRun& run, bool block) {
    if (run.exited || run.pid <= 0) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(run.pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != run.pid) return;
    run.exited = true;
    run.exitedUs = hostNowUs();
    // A door killed by a signal gets the shell's number: SIGTERM is 15, so 128 + 15 = 143.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Sets callerFd to -1, which the sending, pumping and playing functions take as a line that is
// gone. On a pty the host's slave descriptor stays open until hostClose.
void hostHangUp(DoorRun& run) { closeFd(run.callerFd); }

// Carries out the planned action at most once, since actionDoneUs is set afterwards. Nothing
// happens if the door has already ended, so actionDoneUs staying 0 tells a test that the game
// finished first.
static void actIfDue(DoorRun& run) {
    if (run.action == HostAction::none || run.actionDoneUs != 0 || run.exited) return;
    if (hostNowUs() < run.actionAtUs) return;
    // Noted before the action, so that endsAtPrompt can judge what the caller had seen at that
    // moment.
    run.callerSeenAtAction = run.caller.size();
    if (run.action == HostAction::closeLine) hostHangUp(run);
    if (run.action == HostAction::sendSignal) kill(run.pid, run.actionSignal);
    run.actionDoneUs = hostNowUs();
}

// Reads output for ms milliseconds; with untilOutput, returns as soon as the
// caller's output has grown.
static void pump(DoorRun& run, int ms, bool untilOutput) {
    // Even with ms at 0 the loop makes one full pass of action, poll, read and exit check.
    // hostFlood relies on that.
    int64_t deadline = hostNowUs() + int64_t(ms) * 1000;
    size_t before = run.caller.size();
    for (;;) {
        actIfDue(run);
        pollfd fds[2];
        int count = 0;
        if (run.callerFd >= 0) fds[count++] = {run.callerFd, POLLIN, 0};
        if (run.sysopFd >= 0) fds[count++] = {run.sysopFd, POLLIN, 0};
        int64_t left = (deadline - hostNowUs()) / 1000;
        int wait = int(left < sliceMs ? (left < 0 ? 0 : left) : sliceMs);
        if (count > 0) {
            poll(fds, nfds_t(count), wait);
        } else if (wait > 0) {
            // With both lines closed there is nothing to poll, and without this sleep the loop
            // would spin.
            usleep(useconds_t(wait) * 1000);
        }
        readInto(run.callerFd, run.caller);
        readInto(run.sysopFd, run.sysop);
        if (!run.exited) {
            reap(run, false);
            if (run.exited) {
                // The door may have written between the reads above and its exit, so both lines
                // are read once more to get its last output.
                readInto(run.callerFd, run.caller);
                readInto(run.sysopFd, run.sysop);
            }
        }
        if (hostNowUs() >= deadline || (untilOutput && run.caller.size() != before)) return;
    }
}

void hostPump(DoorRun& run, int ms) { pump(run, ms, false); }

// A full line is met by pumping: reading the door's output lets a door that is blocked on writing
// go back to reading. The pump may also carry out a hang-up, so callerFd is tested on each round.
// False means that not all bytes were sent.
bool hostSend(DoorRun& run, const std::string& bytes) {
    size_t done = 0;
    int64_t giveUp = hostNowUs() + 5000000;
    while (done < bytes.size()) {
        if (run.callerFd < 0 || hostNowUs() > giveUp) return false;
        ssize_t n = write(run.callerFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            hostPump(run, 1);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Returns the position just after the text, ready to be passed as the next from. The search comes
// before the exit test, so text in the door's last output is still found. On exit or timeout the
// result is npos.
size_t hostWaitText(DoorRun& run, const std::string& text, size_t from, int timeoutMs) {
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    for (;;) {
        size_t at = run.caller.find(text, from < run.caller.size() ? from : run.caller.size());
        if (at != std::string::npos) return at + text.size();
        if (run.exited || hostNowUs() >= deadline) return std::string::npos;
        hostPump(run, sliceMs);
    }
}

// Keeps pumping while it waits, so the door cannot get stuck writing to a full line. A door still
// running at the deadline is killed, and -1 is returned for it, as it is when no door was started.
int hostWaitExit(DoorRun& run, int timeoutMs) {
    if (run.pid <= 0) return -1;
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    while (!run.exited) {
        if (hostNowUs() >= deadline) {
            kill(run.pid, SIGKILL);
            reap(run, true);
            return -1;
        }
        hostPump(run, sliceMs);
    }
    return run.exitCode;
}

// Kills a running door before closing its lines, so that it does not get to react to a hang-up. A
// repeated call finds everything already closed.
void hostClose(DoorRun& run) {
    if (run.pid > 0 && !run.exited) {
        kill(run.pid, SIGKILL);
        reap(run, true);
    }
    closeFd(run.callerFd);
    closeFd(run.callerSlaveFd);
    closeFd(run.sysopFd);
    closeFd(run.sysopSlaveFd);
    if (!run.logPath.empty()) unlink(run.logPath.c_str());
    run.logPath.clear();
}

// Compares field by field, because a memcmp of the whole structure could trip over padding bytes.
static bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// False as well for a socket and after the line was closed, so it has meaning only for a pty that
// is still up.
bool hostCallerModesRestored(DoorRun& run) {
    termios now;
    if (run.line != CallerLineKind::pty || run.callerFd < 0 || tcgetattr(run.callerSlaveFd, &now) != 0)
        return false;
    return sameModes(now, run.callerModesBefore);
}

// True when the door had no sysop terminal. Otherwise the modes must match and the cursor sequence
// must be the last thing written.
bool hostSysopRestored(DoorRun& run) {
    if (run.sysopSlaveFd < 0) return true;
    readInto(run.sysopFd, run.sysop);
    termios now;
    if (tcgetattr(run.sysopSlaveFd, &now) != 0 || !sameModes(now, run.sysopModesBefore)) return false;
    // The last thing drawn: colours reset, cursor shown, cursor below the screen.
    const std::string reset = "\x1b[0m\x1b[?25h\x1b[";
    size_t at = run.sysop.rfind(reset);
    if (at == std::string::npos) return false;
    std::string tail = run.sysop.substr(at + reset.size());
    // For a tail of 26;1H there are 2 digits, then the 3 characters ;1H; erasing those 5 leaves
    // nothing, which passes. No digits, or nothing after them, fails.
    size_t digits = tail.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || tail.compare(digits, 3, ";1H") != 0) return false;
    tail.erase(0, digits + 3);
    // A line end after it when the terminal has no row below the screen (the
    // restored modes turn its LF into CR LF).
    return tail.empty() || tail == "\r\n" || tail == "\r\r\n";
}

// A line of the door's own log: "2026-12-22 09:14:03 node 1 pid ...".
static bool isDoorLogLine(const std::string& line) {
    // Each # stands for a digit and the other characters must match exactly. What follows the
    // shape is not checked.
    static const char shape[] = "####-##-## ##:##:## node ";
    if (line.size() < sizeof shape - 1) return false;
    for (size_t i = 0; i + 1 < sizeof shape; ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '#' ? !digit : line[i] != shape[i]) return false;
    }
    return true;
}

// Returns the lines that do not have the log's shape, such as messages from a library, so an empty
// result means nothing unexpected was written. After hostClose it is empty because logPath is
// cleared.
std::string hostDoorLog(const DoorRun& run) {
    if (run.logPath.empty()) return "";
    std::ifstream in(run.logPath, std::ios::binary);
    std::string line, other;
    while (std::getline(in, line)) {
        if (!isDoorLogLine(line)) other += line + "\n";
    }
    return other;
}

std::string hostDoorLogLines(const DoorRun& run) {
    if (run.logPath.empty()) return "";
    std::ifstream in(run.logPath, std::ios::binary);
    std::string line, lines;
    while (std::getline(in, line)) {
        if (isDoorLogLine(line)) lines += line + "\n";
    }
    return lines;
}

// Returns -1 when the status file cannot be opened or has no VmRSS line, as for a process that has
// ended but is not yet reaped.
long hostDoorRssKb(const DoorRun& run) {
    std::ifstream in("/proc/" + std::to_string(run.pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The prompts of the game, as they reach the caller, and what is typed.
enum class PromptKind { anyKey, more, hitAnyKey, startLevel, playAgain };
struct PromptText {
    PromptKind kind;
    const char* text;
};
// The line end in front of the start level's arrow keeps it from matching the arrow inside the
// play again prompt.
static const PromptText prompts[] = {
    {PromptKind::anyKey, "any key to continue"},
    {PromptKind::more, "<More>"},
    {PromptKind::hitAnyKey, "Hit any key"},
    {PromptKind::startLevel, "\r\n-->"},
    {PromptKind::playAgain, "Play again (y/n) --> "},
};

// The text after `label` up to the line end, when the line end has come.
static bool lineAfter(const std::string& out, size_t at, const std::string& label, std::string& value) {
    // at is where the label begins. A line still on its way gives false, and the caller tries
    // again when more output has come.
    size_t end = out.find("\r\n", at + label.size());
    if (end == std::string::npos) return false;
    value = out.substr(at + label.size(), end - at - label.size());
    return true;
}

// Scans all the output on each call but stores just the finds beyond those already held: with two
// scores stored, the third one found is added. A value whose line end has not come yet stops the
// scan until the next call.
static void recordResults(DoorRun& run, PlayState& state) {
    const std::string scoreLabel = "Your final score is: ", titleLabel = "Your title: ";
    std::string value;
    size_t at = 0;
    size_t count = 0;
    while ((at = run.caller.find(scoreLabel, at)) != std::string::npos) {
        if (!lineAfter(run.caller, at, scoreLabel, value)) break;
        if (++count > state.finalScores.size()) state.finalScores.push_back(value);
        at += scoreLabel.size();
    }
    at = 0;
    count = 0;
    while ((at = run.caller.find(titleLabel, at)) != std::string::npos) {
        if (!lineAfter(run.caller, at, titleLabel, value)) break;
        if (++count > state.titles.size()) state.titles.push_back(value);
        at += titleLabel.size();
    }
    state.games = int(state.finalScores.size());
}

// The round's number line, when the caller aims: the key goes as the
// character before the target's place comes out, so that the door sees it in
// the pause before the target.
static void aim(DoorRun& run, PlayState& state, const PlayPlan& plan) {
    if (plan.aimedLevels <= 0) return;
    size_t pull = run.caller.rfind("Pull!");
    // answered moves past this text once the key is sent, so one target gets one key.
    if (pull == std::string::npos || pull < state.answered) return;
    size_t header = run.caller.rfind(" Level: ", pull);
    size_t targetAt = run.caller.rfind(" Target: ", pull);
    if (header == std::string::npos || targetAt == std::string::npos) return;
    // With a start level of 30 and aimedLevels 2, levels 30 and 31 are aimed at and 32 is left
    // alone.
    int level = std::atoi(run.caller.c_str() + header + 8);
    if (level >= std::atoi(plan.startLevel.c_str()) + plan.aimedLevels) return;
    int target = run.caller[targetAt + 9] - '0';
    bool fromOne = run.caller.compare(targetAt + 10, 16, "\r\n Starting at 1") == 0;
    const std::string lineStart = "\x1b[13;1f \r\n";
    size_t drawn = run.caller.find(lineStart, pull);
    if (drawn == std::string::npos) return;
    drawn += lineStart.size();
    size_t chars = run.caller.size() - drawn;
    // For target 3 the place is character 30 when the line starts at 1, otherwise 80 - 30 = 50.
    // The key goes once 29 or 49 characters have come out.
    size_t place = size_t(fromOne ? 10 * target : 80 - 10 * target);
    if (chars + 1 < place) return;
    hostSend(run, " ");
    state.answered = run.caller.size();
}

// The last prompt after `from`: its kind and the position after it.
static bool latestPrompt(const std::string& out, size_t from, PromptKind& kind, size_t& end) {
    // Takes the last occurrence of each prompt text and keeps the one furthest on. kind and end
    // are left unset when nothing is found at or after from.
    bool found = false;
    size_t best = 0;
    for (const PromptText& p : prompts) {
        size_t at = out.rfind(p.text);
        if (at == std::string::npos || at < from) continue;
        if (!found || at > best) {
            found = true;
            best = at;
            kind = p.kind;
            end = at + strlen(p.text);
        }
    }
    return found;
}

// The rankings shown after a game end with the key after which the door saves.
static bool isSaveKey(const std::string& out, size_t promptEnd) {
    // The rankings also appear before a first game, when there is no final score yet. They count
    // here when the newest Rankings stands after the newest final score.
    size_t final = out.rfind("Your final score is: ", promptEnd);
    size_t rankings = out.rfind("Rankings", promptEnd);
    return final != std::string::npos && rankings != std::string::npos && rankings > final;
}

// Storing end as answered keeps later searches from finding this prompt again.
static void answer(DoorRun& run, PlayState& state, size_t end, const std::string& keys) {
    hostSend(run, keys);
    state.answered = end;
    state.lastKeys = keys;
    state.lastAnswerUs = hostNowUs();
    state.lastOutputSize = run.caller.size();
}

static std::string keysFor(PromptKind kind, const PlayPlan& plan) {
    // The start level is a typed line and needs the Enter key; the other prompts take one key.
    if (kind == PromptKind::startLevel) return plan.startLevel + "\r";
    if (kind == PromptKind::playAgain) return std::string(1, plan.playAgain);
    return " ";
}

// True when the door has exited or the plan's stopping point is reached, false when the time runs
// out. After a hang-up it keeps pumping until the door exits.
bool playOn(DoorRun& run, PlayState& state, const PlayPlan& plan, int timeoutMs) {
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    // Without a starting time the silence would be measured from 0, and the first prompt would
    // seem long overdue.
    if (state.lastOutputUs == 0) state.lastOutputUs = hostNowUs();
    while (hostNowUs() < deadline) {
        pump(run, sliceMs, true);
        // Comes before the exit test, so results in the door's last output are still recorded.
        recordResults(run, state);
        if (run.exited) return true;
        if (run.callerFd < 0) continue;  // hung up: the door ends by itself
        int64_t now = hostNowUs();
        if (run.caller.size() != state.lastOutputSize) {
            state.lastOutputSize = run.caller.size();
            state.lastOutputUs = now;
        }
        aim(run, state, plan);
        PromptKind kind;
        size_t end = 0;
        if (latestPrompt(run.caller, state.answered, kind, end)) {
            if (now - state.lastOutputUs < answerDelayUs) continue;
            if (kind == PromptKind::hitAnyKey && plan.stopBeforeSave && isSaveKey(run.caller, end)) {
                // One short of the prompt's end, but already past its start, so the prompt is not
                // found again. pressSaveKey adds the 1 back.
                state.answered = end - 1;  // pressSaveKey answers it
                return true;
            }
            // Compared before the count is raised: counting from 0, a stopAtPrompt of 3 returns
            // with the fourth prompt unanswered. Further calls return at the same prompt, and -1
            // does not stop at all.
            if (state.promptsAnswered == plan.stopAtPrompt) return true;
            ++state.promptsAnswered;
            answer(run, state, end, keysFor(kind, plan));
            continue;
        }
        // The door has said nothing for longer than any of its pauses, so it
        // waits for a key: the key typed came before its wait began and was
        // thrown away, or other bytes answered the prompt. The last prompt
        // is answered again.
        if (now - state.lastOutputUs > retypeUs && now - state.lastAnswerUs > retypeUs &&
            latestPrompt(run.caller, 0, kind, end)) {
            // answered stays as it is and promptsAnswered is not raised, since this is the same
            // prompt again. The new answer time puts at least 2.5 seconds between tries.
            answer(run, state, state.answered, keysFor(kind, plan));
        }
    }
    return false;
}

void pressSaveKey(DoorRun& run, PlayState& state) { answer(run, state, state.answered + 1, " "); }

static void appendFlood(FloodStream& stream, std::string& out, size_t size) {
    static const char* const broken[] = {"\x1b", "\x1b[", "\x1b[7", "\x1b[12;", "\x1b[Z", "\x1b[99;99",
                                         "\x1b[\x1b[", "\x1bO"};
    // Adds pieces until out holds size bytes or the stream's limit is reached; a last piece of up
    // to 32 bytes can overshoot either. Of 1000 picks, 30 give an escape fragment, 6 a run of zero
    // bytes, 6 a run of 0xff and the rest one byte. The same seed gives the same stream.
    while (out.size() < size && stream.produced < FloodStream::limit) {
        uint32_t r = stream.random();
        uint32_t pick = r % 1000;
        std::string piece;
        if (pick < 30) {
            piece = broken[(r >> 10) % (sizeof broken / sizeof broken[0])];
        } else if (pick < 36) {
            piece.assign(1 + (r >> 12) % 32, '\0');
        } else if (pick < 42) {
            piece.assign(1 + (r >> 12) % 32, '\xff');
        } else {
            piece.assign(1, char(r >> 16));
        }
        stream.produced += piece.size();
        out += piece;
    }
}

// Returns how many bytes the line accepted. Bytes still pending at the deadline are dropped
// although stream.produced has counted them, so the two numbers can differ.
uint64_t hostFlood(DoorRun& run, FloodStream& stream, int ms) {
    int64_t deadline = hostNowUs() + int64_t(ms) * 1000;
    uint64_t accepted = 0;
    std::string pending;
    while (hostNowUs() < deadline && run.callerFd >= 0 && !run.exited) {
        if (pending.empty()) appendFlood(stream, pending, 4096);
        if (pending.empty()) break;
        ssize_t n = write(run.callerFd, pending.data(), pending.size());
        if (n > 0) {
            accepted += uint64_t(n);
            pending.erase(0, size_t(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        // The door's output is read between writes, or a door blocked on output would stop taking
        // input.
        hostPump(run, n > 0 ? 0 : 1);
    }
    // Throws away flood bytes the door has not read yet, so that keys sent next do not wait behind
    // them.
    if (run.line == CallerLineKind::pty && run.callerSlaveFd >= 0) tcflush(run.callerSlaveFd, TCIFLUSH);
    return accepted;
}

void hostWriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

std::string hostReadFile(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    // A marker instead of an empty string, so a comparison can tell a missing file from an empty
    // one.
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hostFileExists(const std::string& dir, const std::string& name) {
    return access((dir + "/" + name).c_str(), F_OK) == 0;
}

void hostWriteControlFile(const std::string& dir) {
    hostWriteFile(dir, "CLAYV.CTL",
                  "SYSOPFIRST SYSOP\r\nSYSOPLAST LOCAL\r\nBBSNAME MYBBS\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
}

// The node becomes part of the file name: node 1 writes DORINFO1.DEF.
void hostWriteDorinfo(const std::string& dir, const std::string& node, const std::string& first,
                      const std::string& last) {
    hostWriteFile(dir, "DORINFO" + node + ".DEF",
                  "MYBBS\r\nSYSOP\r\nLOCAL\r\nCOM1\r\n19200 BAUD,N,8,1\r\n0\r\n" + first + "\r\n" + last +
                      "\r\nSOMEWHERE\r\n2\r\n100\r\n60\r\n");
}

std::string rankFileText(const std::vector<RankLine>& entries) {
    std::string out;
    for (const RankLine& e : entries) out += std::to_string(e.score) + "\r\n" + e.name + "\r\n" + e.title + "\r\n";
    return out;
}

// Wants a CR LF end and refuses a stray CR, LF or Ctrl-Z inside the line, so a half-written or
// mixed file fails to parse.
static bool takeLine(const std::string& text, size_t& at, std::string& line) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    at = end + 2;
    return line.find_first_of("\r\n\x1a") == std::string::npos;
}

// Much stricter than a lenient reader: whole groups of three lines, a plain whole number as score
// and at most 50 entries. An empty file is valid with no entries. After a false result, entries
// may hold the groups read so far.
bool rankFileParse(const std::string& text, std::vector<RankLine>& entries) {
    entries.clear();
    size_t at = 0;
    while (at < text.size()) {
        std::string score, name, title;
        if (!takeLine(text, at, score) || !takeLine(text, at, name) || !takeLine(text, at, title)) return false;
        // A minus sign counts when something follows it: -5 passes, a lone minus fails. The limit
        // of 11 characters is the length of -2147483648.
        size_t digits = score.size() > 1 && score[0] == '-' ? 1 : 0;
        if (score.size() <= digits || score.size() > 11 ||
            score.find_first_not_of("0123456789", digits) != std::string::npos)
            return false;
        entries.push_back({int32_t(std::stol(score)), name, title});
    }
    return entries.size() <= 50;
}

// Lists names that begin with a dot or contain .tmp. A directory that cannot be opened also gives
// an empty list.
std::vector<std::string> hostTempFiles(const std::string& dir) {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' || name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    closedir(d);
    return found;
}

// An unset variable, text that is not a number, zero and negative values all fall back to fast.
int reliabilityCount(const char* variable, int fast) {
    const char* text = getenv(variable);
    int value = text ? atoi(text) : 0;
    return value > 0 ? value : fast;
}

// Looks at the first size bytes, normally callerSeenAtAction. One line end after the prompt is
// allowed; any other text after it means the door was not waiting there.
bool endsAtPrompt(const std::string& caller, size_t size) {
    std::string seen = caller.substr(0, size);
    if (seen.size() >= 2 && seen.compare(seen.size() - 2, 2, "\r\n") == 0) seen.resize(seen.size() - 2);
    for (const PromptText& p : prompts) {
        size_t length = strlen(p.text);
        if (seen.size() >= length && seen.compare(seen.size() - length, length, p.text) == 0) return true;
    }
    return false;
}

// Starts no more threads than there are jobs: 5 jobs with atOnce 10 get 5 threads. Jobs run at the
// same time, so each should write to its own slot. The joins make the results complete on return.
void runConcurrently(int count, int atOnce, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < atOnce && t < count; ++t) {
        threads.emplace_back([&] {
            // The atomic increment hands each index to one thread, and a thread that finishes
            // early takes the next.
            for (int i = next++; i < count; i = next++) work(i);
        });
    }
    for (std::thread& t : threads) t.join();
}

// Without CLAYV_SEED the clock gives the seed, so a test has to print it for its run to be
// repeatable.
uint32_t reliabilitySeed() {
    const char* text = getenv("CLAYV_SEED");
    if (text && *text) return uint32_t(strtoul(text, nullptr, 10));
    return uint32_t(hostNowUs() % 1000000007);
}

// Replays all the sysop's output so far through a new terminal emulator, so the cost grows with
// the run. The 26 rows match the size hostStart gives that terminal; another size could scroll or
// wrap differently.
std::string hostSysopScreen(const DoorRun& run) {
    const int rows = 26, cols = 80;
    VTerm* vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, run.sysop.data(), run.sysop.size());
    std::string out;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int col = 0; col < cols; ++col) {
            VTermScreenCell cell;
            VTermPos pos = {row, col};
            uint32_t c = vterm_screen_get_cell(screen, pos, &cell) ? cell.chars[0] : 0;
            // One character per cell keeps columns lined up; anything outside ASCII, such as a box
            // line, becomes a question mark.
            line += c == 0 ? ' ' : c < 128 ? char(c) : '?';
        }
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += (row ? "\n" : "") + line;
    }
    vterm_free(vt);
    return out;
}
