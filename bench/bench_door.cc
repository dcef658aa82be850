// Benchmark of the door as the sysop sees it: the CPU it takes while it waits
// for a key, and the pace at which the number line reaches the terminal, each
// next to a minimal program doing the same on this machine in the same run.
//
//   bench_door RANGEDOOR [CLAYV.CTL]
//
// The game runs as "rangedoor /S" on a pseudo-terminal in a fresh folder. The
// benchmark reads the terminal as a person's terminal would, keeps a small
// model of the screen (cursor moves, clears, glyphs) to know where the game is,
// and timestamps every read. It prints figures and never fails on them.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int screenRows = 26;
const int screenCols = 80;
const int lineLength = 79;       // characters of a number line
const int lineRow = 13;          // the number line's row (from 0)
const int waitSeconds = 10;
const int stepTimeoutMs = 20000; // longest expected silence of the game: a 42 ms round

int64_t nowMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// ---------------------------------------------------------------------------
// A small model of the terminal: enough to find texts and the cursor.

struct TermModel {
    char cells[screenRows][screenCols];
    int row = 0, col = 0;
    bool pendingWrap = false;
    int state = 0;               // 0 text, 1 after ESC, 2 in CSI, 3 skip one byte
    std::string params;
    // The number line being watched: columns drawn so far and whether the
    // closing "*" came.
    bool lineWatch = false;
    int lineDrawn = 0;
    bool starSeen = false;
};

void modelClear(TermModel& m, int fromRow, int fromCol, int toRow, int toCol) {
    for (int r = fromRow; r <= toRow && r < screenRows; ++r)
        for (int c = (r == fromRow ? fromCol : 0); c < screenCols && (r < toRow || c <= toCol); ++c)
            m.cells[r][c] = ' ';
}

void modelReset(TermModel& m) {
    modelClear(m, 0, 0, screenRows - 1, screenCols - 1);
    m.row = m.col = 0;
    m.pendingWrap = false;
    m.state = 0;
    m.lineWatch = m.starSeen = false;
    m.lineDrawn = 0;
}

void modelLineFeed(TermModel& m) {
    if (m.row < screenRows - 1) {
        ++m.row;
        return;
    }
    memmove(m.cells[0], m.cells[1], sizeof m.cells[0] * (screenRows - 1));
    memset(m.cells[screenRows - 1], ' ', screenCols);
}

void modelNoteCursor(TermModel& m) {
    if (m.lineWatch && !m.starSeen && m.row == lineRow)
        m.lineDrawn = std::max(m.lineDrawn, std::min(m.col, lineLength));
}

void modelPrint(TermModel& m, char ch) {
    if (m.pendingWrap) {
        m.col = 0;
        modelLineFeed(m);
        m.pendingWrap = false;
    }
    m.cells[m.row][m.col] = ch;
    if (m.lineWatch && !m.starSeen && m.row == lineRow) {
        if (ch == '*')
            m.starSeen = true;
        else
            m.lineDrawn = std::max(m.lineDrawn, std::min(m.col + 1, lineLength));
    }
    if (m.col == screenCols - 1)
        m.pendingWrap = true;
    else
        ++m.col;
}

int param(const std::vector<int>& p, size_t i, int otherwise) {
    return i < p.size() && p[i] > 0 ? p[i] : otherwise;
}

void modelCsi(TermModel& m, char final) {
    std::vector<int> p;
    int value = -1;
    for (char c : m.params) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';') {
            p.push_back(value);
            value = -1;
        }
    }
    p.push_back(value);
    bool priv = !m.params.empty() && (m.params[0] == '?' || m.params[0] == '>');
    if (priv) return;
    m.pendingWrap = false;
    switch (final) {
    case 'H':
    case 'f':
        m.row = std::min(param(p, 0, 1), screenRows) - 1;
        m.col = std::min(param(p, 1, 1), screenCols) - 1;
        break;
    case 'A': m.row = std::max(0, m.row - param(p, 0, 1)); break;
    case 'B': m.row = std::min(screenRows - 1, m.row + param(p, 0, 1)); break;
    case 'C': m.col = std::min(screenCols - 1, m.col + param(p, 0, 1)); break;
    case 'D': m.col = std::max(0, m.col - param(p, 0, 1)); break;
    case 'G': m.col = std::min(param(p, 0, 1), screenCols) - 1; break;
    case 'd': m.row = std::min(param(p, 0, 1), screenRows) - 1; break;
    case 'J': {
        int mode = p[0] < 0 ? 0 : p[0];
        if (mode == 0) modelClear(m, m.row, m.col, screenRows - 1, screenCols - 1);
        if (mode == 1) modelClear(m, 0, 0, m.row, m.col);
        if (mode >= 2) modelClear(m, 0, 0, screenRows - 1, screenCols - 1);
        break;
    }
    case 'K': {
        int mode = p[0] < 0 ? 0 : p[0];
        if (mode == 0) modelClear(m, m.row, m.col, m.row, screenCols - 1);
        if (mode == 1) modelClear(m, m.row, 0, m.row, m.col);
        if (mode == 2) modelClear(m, m.row, 0, m.row, screenCols - 1);
        break;
    }
    default: break;
    }
}

void modelFeed(TermModel& m, const char* bytes, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        unsigned char b = (unsigned char)bytes[i];
        if (m.state == 1) {
            if (b == '[') {
                m.state = 2;
                m.params.clear();
            } else {
                m.state = (b == '(' || b == ')' || b == '#') ? 3 : 0;
            }
            continue;
        }
        if (m.state == 2) {
            if (b >= 0x40 && b <= 0x7E) {
                modelCsi(m, char(b));
                m.state = 0;
                modelNoteCursor(m);
            } else {
                m.params += char(b);
            }
            continue;
        }
        if (m.state == 3) {
            m.state = 0;
            continue;
        }
        switch (b) {
        case 0x1B: m.state = 1; break;
        case '\r': m.col = 0; m.pendingWrap = false; break;
        case '\n': modelLineFeed(m); m.pendingWrap = false; break;
        case '\b': if (m.col > 0) --m.col; m.pendingWrap = false; break;
        case '\t': m.col = std::min(screenCols - 1, (m.col / 8 + 1) * 8); break;
        default:
            if (b >= 0x20 && b < 0x7F)
                modelPrint(m, char(b));
            else if (b >= 0xC0)
                modelPrint(m, '#');  // a glyph of the PC character set; its other bytes follow
            break;
        }
        modelNoteCursor(m);
    }
}

std::string modelRow(const TermModel& m, int row) {
    std::string s(m.cells[row], screenCols);
    size_t end = s.find_last_not_of(' ');
    s.resize(end == std::string::npos ? 0 : end + 1);
    return s;
}

int modelFind(const TermModel& m, const std::string& text, int fromRow) {
    for (int r = fromRow; r < screenRows; ++r)
        if (modelRow(m, r).find(text) != std::string::npos) return r;
    return -1;
}

// ---------------------------------------------------------------------------
// A child on a pseudo-terminal.

struct Child {
    pid_t pid = -1;
    int fd = -1;
    bool exited = false;
    TermModel model;
    std::vector<int64_t> readTimes;  // of the reads since the last clear
    std::vector<size_t> readSizes;
};

// Forks a child on a new pseudo-terminal of the game's size; in the child,
// returns 0 with the terminal as its standard files.
pid_t forkOnPty(Child& c) {
    winsize ws = {};
    ws.ws_row = screenRows;
    ws.ws_col = screenCols;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid > 0) {
        c.pid = pid;
        c.fd = master;
        c.exited = false;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        modelReset(c.model);
    }
    return pid;
}

bool startGame(Child& c, const std::string& program, const std::string& dir) {
    pid_t pid = forkOnPty(c);
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        if (chdir(dir.c_str()) == 0) execl(program.c_str(), program.c_str(), "/S", (char*)nullptr);
        _exit(127);
    }
    return true;
}

// Reads what has come, waiting up to timeoutMs; timestamps the read.
bool childRead(Child& c, int timeoutMs) {
    pollfd p = {c.fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[8192];
    ssize_t n = read(c.fd, buf, sizeof buf);
    int64_t t = nowMicros();
    if (n <= 0) {
        if (n == 0 || errno == EIO) c.exited = true;  // every slave end closed
        return false;
    }
    c.readTimes.push_back(t);
    c.readSizes.push_back(size_t(n));
    modelFeed(c.model, buf, size_t(n));
    return true;
}

void childPump(Child& c, int ms) {
    int64_t end = nowMicros() + int64_t(ms) * 1000;
    while (!c.exited) {
        int64_t left = end - nowMicros();
        if (left <= 0) return;
        childRead(c, int((left + 999) / 1000));
    }
}

// Waits until a row shows anchor and, when below is given, a row at or under
// it shows below.
bool childWaitFor(Child& c, const std::string& anchor, const std::string& below, int timeoutMs) {
    int64_t end = nowMicros() + int64_t(timeoutMs) * 1000;
    for (;;) {
        int r = modelFind(c.model, anchor, 0);
        if (r >= 0 && (below.empty() || modelFind(c.model, below, r) >= 0)) return true;
        int64_t left = end - nowMicros();
        if (left <= 0 || c.exited) return false;
        childRead(c, int((left + 999) / 1000));
    }
}

void childSend(Child& c, const std::string& bytes) {
    ssize_t n = write(c.fd, bytes.data(), bytes.size());
    (void)n;
}

// A key as a person presses it: a moment after the prompt came up.
bool pressAt(Child& c, const std::string& anchor, const std::string& below, const std::string& key) {
    if (!childWaitFor(c, anchor, below, stepTimeoutMs)) return false;
    childPump(c, 30);
    childSend(c, key);
    return true;
}

void childSignal(Child& c, int sig) {
    if (c.pid > 0) kill(c.pid, sig);  // never -1: that would signal every process
}

int childEnd(Child& c, int graceMs) {
    if (c.pid <= 0) return -1;
    int status = 0;
    int64_t end = nowMicros() + int64_t(graceMs) * 1000;
    while (waitpid(c.pid, &status, WNOHANG) == 0) {
        if (nowMicros() > end) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
            break;
        }
        childRead(c, 5);
    }
    close(c.fd);
    c.fd = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// CPU time of a process, user and system, in seconds.
double cpuSeconds(pid_t pid) {
    clockid_t id;
    timespec ts;
    if (clock_getcpuclockid(pid, &id) == 0 && clock_gettime(id, &ts) == 0)
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < text.size()) {
        size_t sp = text.find(' ', pos);
        fields.push_back(text.substr(pos, sp - pos));
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    if (fields.size() < 13) return 0;  // fields from "state" on: utime is the 12th, stime the 13th
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// ---------------------------------------------------------------------------
// The game's folder.

struct Setup {
    std::string program;  // absolute path of rangedoor
    std::string control;  // the control file copied into every folder
};

std::string makeGameDir(const Setup& setup) {
    char name[] = "/tmp/clayv-bench-XXXXXX";
    if (!mkdtemp(name)) return std::string();
    std::error_code err;
    std::filesystem::copy_file(setup.control, std::string(name) + "/CLAYV.CTL", err);
    std::ofstream(std::string(name) + "/RANKS.CLV", std::ios::binary);
    return name;
}

void removeGameDir(const std::string& dir) {
    std::error_code err;
    if (dir.rfind("/tmp/clayv-bench-", 0) == 0) std::filesystem::remove_all(dir, err);
}

// ---------------------------------------------------------------------------
// 1. Waiting for a key.

struct WaitFigures {
    bool ok = false;
    double gameShare = 0;  // of one core
    double refShare = 0;
    std::string failure;
};

WaitFigures measureWaiting(const Setup& setup) {
    WaitFigures f;
    std::string dir = makeGameDir(setup);
    Child game, ref;
    if (!startGame(game, setup.program, dir)) {
        f.failure = "rangedoor did not start";
        removeGameDir(dir);
        return f;
    }
    pid_t pid = forkOnPty(ref);
    if (pid == 0) {
        pollfd p = {0, POLLIN, 0};
        for (;;) poll(&p, 1, -1);
    }
    if (pid < 0) {
        f.failure = "no pty for the reference";
    } else if (!childWaitFor(game, "any key to continue", "", stepTimeoutMs)) {
        f.failure = "the first \"any key to continue\" did not come";
    } else {
        childPump(game, 300);  // let both settle into their waits
        double game0 = cpuSeconds(game.pid), ref0 = cpuSeconds(ref.pid);
        int64_t t0 = nowMicros();
        childPump(game, waitSeconds * 1000);
        double game1 = cpuSeconds(game.pid), ref1 = cpuSeconds(ref.pid);
        double wall = double(nowMicros() - t0) / 1e6;
        f.gameShare = (game1 - game0) / wall;
        f.refShare = (ref1 - ref0) / wall;
        f.ok = true;
    }
    childSignal(game, SIGTERM);
    childSignal(ref, SIGKILL);
    childEnd(game, 2000);
    childEnd(ref, 2000);
    removeGameDir(dir);
    return f;
}

// ---------------------------------------------------------------------------
// 2. Pace of the number line.

// Arrival time of each of the 79 characters of one round.
typedef std::vector<int64_t> LineTimes;

struct PaceRuns {
    std::vector<LineTimes> rounds;
    int joined = 0;        // characters that came in the same read as the one before
    int gameRuns = 0;
    std::string failure;
};

// Follows the number line from "Pull!" to the "*".
bool captureLine(Child& c, PaceRuns& runs) {
    if (!childWaitFor(c, "Pull!", "", stepTimeoutMs)) return false;
    TermModel& m = c.model;
    m.lineWatch = true;
    m.starSeen = false;
    m.lineDrawn = 0;
    LineTimes times;
    int64_t end = nowMicros() + int64_t(stepTimeoutMs) * 1000;
    while (!m.starSeen && !c.exited && nowMicros() < end) {
        int before = m.lineDrawn;
        if (!childRead(c, 100)) continue;
        for (int k = before; k < m.lineDrawn; ++k) {
            if (k > before) ++runs.joined;
            times.push_back(c.readTimes.back());
        }
    }
    m.lineWatch = false;
    if (!m.starSeen) return false;
    if (int(times.size()) == lineLength) runs.rounds.push_back(times);
    return true;
}

// Plays one game from the given start level, hitting no key while the line
// runs, so that the game is the start level's five rounds.
void playGame(const Setup& setup, int level, PaceRuns& runs) {
    std::string dir = makeGameDir(setup);
    Child c;
    if (!startGame(c, setup.program, dir)) {
        runs.failure = "rangedoor did not start";
        removeGameDir(dir);
        return;
    }
    ++runs.gameRuns;
    std::string step = "intro";
    bool ok = pressAt(c, "welcomes you", "any key to continue", " ") &&
              pressAt(c, "simulation", "any key to continue", " ") &&
              pressAt(c, "scoring goes", "any key to continue", " ") &&
              pressAt(c, "Rankings", "Hit any key", " ");
    if (ok) step = "start level";
    ok = ok && pressAt(c, "What level", "-->", std::to_string(level) + "\r");
    for (int r = 1; ok && r <= 5; ++r) {
        step = "round " + std::to_string(r);
        ok = pressAt(c, " Round: " + std::to_string(r), "Hit any key", " ") && captureLine(c, runs);
    }
    if (ok) step = "game over";
    ok = ok && pressAt(c, "Your average was", "Hit any key", " ") &&
         pressAt(c, "Your title", "Hit any key", " ") && pressAt(c, "Rankings", "Hit any key", " ") &&
         pressAt(c, "Play again", "", "n");
    if (!ok && runs.failure.empty())
        runs.failure = "level " + std::to_string(level) + ": stuck at " + step;
    if (ok) childWaitFor(c, "Thanks for playing", "", 5000);
    childSignal(c, SIGTERM);
    childEnd(c, 3000);
    removeGameDir(dir);
}

// The reference: a child that writes 79 bytes at absolute deadlines P apart,
// one round each time it reads a byte.
void referenceLines(int periodMs, int rounds, PaceRuns& runs) {
    Child c;
    pid_t pid = forkOnPty(c);
    if (pid < 0) {
        runs.failure = "no pty";
        return;
    }
    if (pid == 0) {
        termios t;
        tcgetattr(0, &t);
        cfmakeraw(&t);
        tcsetattr(0, TCSANOW, &t);
        prctl(PR_SET_TIMERSLACK, 1);
        char go;
        while (read(0, &go, 1) == 1) {
            timespec next;
            clock_gettime(CLOCK_MONOTONIC, &next);
            for (int i = 0; i < lineLength; ++i) {
                next.tv_nsec += long(periodMs) * 1000000;
                while (next.tv_nsec >= 1000000000) {
                    next.tv_nsec -= 1000000000;
                    ++next.tv_sec;
                }
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
                }
                ssize_t n = write(1, "-", 1);
                (void)n;
            }
        }
        _exit(0);
    }
    childPump(c, 100);
    for (int r = 0; r < rounds; ++r) {
        childPump(c, 300);
        childSend(c, "g");
        size_t got = 0;
        LineTimes times;
        int64_t end = nowMicros() + int64_t(periodMs) * lineLength * 1000 + 5000000;
        while (got < size_t(lineLength) && nowMicros() < end) {
            if (!childRead(c, 100)) continue;
            for (size_t k = 0; k < c.readSizes.back() && got < size_t(lineLength); ++k, ++got) {
                if (k > 0) ++runs.joined;
                times.push_back(c.readTimes.back());
            }
        }
        if (int(times.size()) == lineLength) runs.rounds.push_back(times);
    }
    childSignal(c, SIGKILL);
    childEnd(c, 1000);
}

// ---------------------------------------------------------------------------
// Figures.

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    if (q == 0.5) {
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    size_t rank = size_t(std::ceil(q * double(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}

struct PaceFigures {
    double spanMedianMs = NAN, spanMaxMs = NAN;  // first to last character
    double gapMedianUs = NAN, gapP99Us = NAN, gapMaxUs = NAN;
    size_t rounds = 0;
};

PaceFigures paceFigures(const PaceRuns& runs) {
    PaceFigures f;
    std::vector<double> spans, gaps;
    for (const LineTimes& t : runs.rounds) {
        spans.push_back(double(t.back() - t.front()) / 1000.0);
        for (size_t i = 1; i < t.size(); ++i) gaps.push_back(double(t[i] - t[i - 1]));
    }
    f.rounds = runs.rounds.size();
    if (spans.empty()) return f;
    f.spanMedianMs = percentile(spans, 0.5);
    f.spanMaxMs = *std::max_element(spans.begin(), spans.end());
    f.gapMedianUs = percentile(gaps, 0.5);
    f.gapP99Us = percentile(gaps, 0.99);
    f.gapMaxUs = *std::max_element(gaps.begin(), gaps.end());
    return f;
}

std::string fmt(const char* format, double v) {
    if (std::isnan(v)) return "-";
    char buf[64];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string spanText(double ms, double ideal) {
    if (std::isnan(ms)) return "-";
    return fmt("%.3f ms", ms) + fmt(" (%+.3f)", ms - ideal);
}

struct PaceCase {
    int level;
    int periodMs;
    int games;
    double tolerance;  // allowed |median span - 78 P| as a share of 79 P; 0: no goal
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s RANGEDOOR [CLAYV.CTL]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    Setup setup;
    std::error_code err;
    setup.program = std::filesystem::absolute(argv[1], err).string();
    if (argc > 2) {
        setup.control = std::filesystem::absolute(argv[2], err).string();
    } else {
        // The default control file, from the source tree: beside the build
        // folder, or under the working directory.
        std::filesystem::path exe = std::filesystem::path(setup.program).parent_path();
        for (std::filesystem::path p : {std::filesystem::path("share/CLAYV.CTL"), exe / "../share/CLAYV.CTL"})
            if (std::filesystem::exists(p, err)) {
                setup.control = std::filesystem::absolute(p, err).string();
                break;
            }
    }
    if (access(setup.program.c_str(), X_OK) != 0 || setup.control.empty()) {
        fprintf(stderr, "bench_door: need an executable rangedoor and a control file (share/CLAYV.CTL)\n");
        return 2;
    }

    char date[64];
    time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", localtime(&now));
    printf("rangedoor benchmark, %s, %ld cores, %s\n\n", date, sysconf(_SC_NPROCESSORS_ONLN),
           setup.program.c_str());
    fflush(stdout);

    WaitFigures wait = measureWaiting(setup);

    const PaceCase cases[] = {{1, 42, 1, 0.005}, {9, 23, 2, 0}, {21, 2, 4, 0.01}};
    PaceRuns gameRuns[3], refRuns[3];
    for (int i = 0; i < 3; ++i) {
        for (int g = 0; g < cases[i].games && gameRuns[i].failure.empty(); ++g)
            playGame(setup, cases[i].level, gameRuns[i]);
        referenceLines(cases[i].periodMs, cases[i].games * 5, refRuns[i]);
    }

    printf("%-50s %-22s %-22s %s\n", "figure", "rangedoor /S", "reference", "goal");
    printf("%s\n", std::string(124, '-').c_str());
    std::vector<std::string> verdicts;
    if (wait.ok) {
        bool holds = wait.gameShare < 0.001;
        printf("%-50s %-22s %-22s %s\n", "waiting at a key prompt, 10 s: CPU of a core",
               (fmt("%.4f%%", wait.gameShare * 100) + fmt(" (%.0f us)", wait.gameShare * waitSeconds * 1e6)).c_str(),
               (fmt("%.4f%%", wait.refShare * 100) + fmt(" (%.0f us)", wait.refShare * waitSeconds * 1e6)).c_str(),
               holds ? "< 0.1%: holds" : "< 0.1%: MISSED");
        verdicts.push_back(std::string("waiting CPU ") + (holds ? "holds" : "missed"));
    } else {
        printf("%-50s %s\n", "waiting at a key prompt", wait.failure.c_str());
        verdicts.push_back("waiting CPU not measured");
    }
    for (int i = 0; i < 3; ++i) {
        const PaceCase& pc = cases[i];
        PaceFigures g = paceFigures(gameRuns[i]), r = paceFigures(refRuns[i]);
        double ideal = 78.0 * pc.periodMs;
        char title[96];
        snprintf(title, sizeof title, "level %d, %d ms: rounds measured", pc.level, pc.periodMs);
        printf("%-50s %-22s %-22s\n", title,
               (std::to_string(g.rounds) + " in " + std::to_string(gameRuns[i].gameRuns) + " game runs").c_str(),
               std::to_string(r.rounds).c_str());
        snprintf(title, sizeof title, "  first to last char, median (78 x P = %.0f ms)", ideal);
        std::string goal = "-";
        bool holds = false;
        if (pc.tolerance > 0) {
            double allowed = pc.tolerance * 79.0 * pc.periodMs;
            holds = !std::isnan(g.spanMedianMs) && std::fabs(g.spanMedianMs - ideal) <= allowed;
            char buf[96];
            snprintf(buf, sizeof buf, "within %.2f ms (%.1f%% of %d ms): %s", allowed, pc.tolerance * 100,
                     79 * pc.periodMs, std::isnan(g.spanMedianMs) ? "not measured" : holds ? "holds" : "MISSED");
            goal = buf;
            verdicts.push_back(std::to_string(pc.periodMs) + " ms pace " +
                               (std::isnan(g.spanMedianMs) ? "not measured" : holds ? "holds" : "missed"));
        }
        printf("%-50s %-22s %-22s %s\n", title,
               spanText(g.spanMedianMs, ideal).c_str(), spanText(r.spanMedianMs, ideal).c_str(), goal.c_str());
        printf("%-50s %-22s %-22s\n", "  first to last char, max",
               fmt("%.3f ms", g.spanMaxMs).c_str(), fmt("%.3f ms", r.spanMaxMs).c_str());
        printf("%-50s %-22s %-22s\n", "  gap between chars, median / p99 (us)",
               (fmt("%.1f", g.gapMedianUs) + " / " + fmt("%.1f", g.gapP99Us)).c_str(),
               (fmt("%.1f", r.gapMedianUs) + " / " + fmt("%.1f", r.gapP99Us)).c_str());
        printf("%-50s %-22s %-22s\n", "  gap max (us); chars sharing a read",
               (fmt("%.1f", g.gapMaxUs) + "; " + std::to_string(gameRuns[i].joined)).c_str(),
               (fmt("%.1f", r.gapMaxUs) + "; " + std::to_string(refRuns[i].joined)).c_str());
        if (!gameRuns[i].failure.empty()) printf("  note: %s\n", gameRuns[i].failure.c_str());
        if (!refRuns[i].failure.empty()) printf("  note (reference): %s\n", refRuns[i].failure.c_str());
    }
    printf("\nreferences: a child blocked in poll(-1) on its terminal; a child writing 79 bytes at absolute\n"
           "deadlines P apart (clock_nanosleep TIMER_ABSTIME, timer slack 1 ns) on a raw pty of the same size.\n"
           "Each character is timestamped when its read returns on the pty master; characters that come in\n"
           "one read share its time. Game rounds are the start level's five rounds of a game in which no key\n"
           "is hit while the line runs.\n");
    printf("\ngoals: ");
    for (size_t i = 0; i < verdicts.size(); ++i) printf("%s%s", i ? "; " : "", verdicts[i].c_str());
    printf("\n");
    return 0;
}
