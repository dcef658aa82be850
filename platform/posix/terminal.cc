#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "codec/screen.h"
#include "codec/screenRender.h"
#include "platform/clock.h"
#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"

struct Terminal {
    int fd;               // /dev/tty; -1 when headless or stopped
    bool started;         // from terminalStart to terminalStop
    bool taken;           // in raw mode, its own modes saved in original
    bool suspended;       // handed to a child program
    bool sharesLine;      // it is also the standard input or output
    bool originalSaved;
    struct termios original;
    RenderState render;
    std::string frame;
    int noteRows, noteColumns;  // the size the too-small note was drawn for; 0 when none is shown
    int noteLines;              // the rows the note takes
};

static Terminal terminal = {-1, false, false, false, false, false, {}, {}, {}, 0, 0, 0};

// Writes with a bounded patience: a terminal that takes nothing for a second
// loses the rest of the frame, and nothing else happens.
static void writeAll(const char* data, size_t size) {
    fullWrite(terminal.fd, data, size, FullWritePatience{20, 50, false});
}

void posixTerminalWrite(const char* data, size_t size) {
    if (posixTerminalFd() >= 0) writeAll(data, size);
}

static void readSize();

void posixTerminalSize(int& rows, int& columns, bool reread) {
    if (reread && terminal.fd >= 0) readSize();
    rows = terminal.render.terminalRows > 0 ? terminal.render.terminalRows : 25;
    columns = terminal.render.terminalColumns > 0 ? terminal.render.terminalColumns : 80;
}

static void readSize() {
    struct winsize size = {};
    bool known = ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    terminal.render.terminalRows = known ? size.ws_row : 25;
    terminal.render.terminalColumns = known ? size.ws_col : 80;
}

// The descriptor is a terminal and that terminal is ours, the controlling
// terminal that /dev/tty opened (the device itself cannot be compared: the
// descriptor of /dev/tty shows /dev/tty's own device number).
static bool isControllingTerminal(int fd) { return isatty(fd) && tcgetsid(fd) >= 0; }

// While the caller's line is expected on this very device, it is the line's.
static bool lineOwnsDevice() { return posixRemoteCaller && terminal.sharesLine; }

// Raw mode, but Ctrl-C still raises SIGINT; Ctrl-Z and Ctrl-\ are keys.
static void takeUp() {
    if (!terminal.originalSaved) {
        if (tcgetattr(terminal.fd, &terminal.original) != 0) return;
        terminal.originalSaved = true;
    }
    struct termios raw = terminal.original;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal.fd, TCSANOW, &raw);
    terminal.taken = true;
    readSize();
    terminal.render.valid = false;
    terminal.noteRows = 0;
}

int posixTerminalFd() {
    if (terminal.fd < 0 || !terminal.started || terminal.suspended || lineOwnsDevice()) return -1;
    if (!terminal.taken) takeUp();
    return terminal.taken ? terminal.fd : -1;
}

static bool tooSmall() {
    return terminal.render.terminalRows < terminalMinRows || terminal.render.terminalColumns < terminalMinColumns;
}

static int drawNote() {
    std::string note;
    int lastRow = screenRenderTooSmall(terminal.render.terminalColumns, terminal.render.terminalRows, note);
    writeAll(note.data(), note.size());
    return lastRow;
}

static void draw() {
    if (tooSmall()) {
        // Drawn once for each size; the screen is drawn whole once the
        // terminal is large enough again.
        if (terminal.render.valid || terminal.noteRows != terminal.render.terminalRows ||
            terminal.noteColumns != terminal.render.terminalColumns) {
            terminal.noteLines = drawNote();
            terminal.noteRows = terminal.render.terminalRows;
            terminal.noteColumns = terminal.render.terminalColumns;
            terminal.render.valid = false;
        }
        return;
    }
    terminal.noteRows = 0;
    terminal.noteColumns = 0;
    terminal.frame.clear();
    screenRender(terminal.render, localScreen, terminal.frame);
    if (!terminal.frame.empty()) writeAll(terminal.frame.data(), terminal.frame.size());
}

bool terminalStart() {
    if (terminal.fd >= 0) return terminalPresent();
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    if (!isatty(fd)) {
        ::close(fd);
        return false;
    }
    terminal.fd = fd;
    terminal.started = true;
    // Only a caller's line on the standard input and output can be this
    // device; a socket or serial device named by the sysop leaves the
    // terminal to the sysop.
    terminal.sharesLine = posixLineOnStdio() && (isControllingTerminal(0) || isControllingTerminal(1));
    // Room for the largest frame, so that drawing needs no allocation later.
    terminal.frame.reserve(128 * 1024);
    terminal.render.valid = false;
    terminal.render.bellsSounded = localScreen.bellCount;
    // A terminal that may be the caller's line is taken up but not drawn on
    // until the door has said whether a caller is expected on it: the first
    // flush after that decides.
    if (terminal.sharesLine) {
        posixTerminalFd();
    } else {
        terminalFlush();
    }
    return terminalPresent();
}

bool terminalPresent() { return terminal.fd >= 0 && terminal.started && !lineOwnsDevice(); }

void terminalFlush() {
    posixWatchFlush();
    if (posixTerminalFd() < 0) return;
    if (posixTerminalResized) {
        posixTerminalResized = 0;
        readSize();
        terminal.render.valid = false;
    }
    draw();
}

// The terminal's size as it is now; a new size is drawn whole.
static bool measure() {
    if (posixTerminalFd() < 0) return false;
    int rows = terminal.render.terminalRows;
    int columns = terminal.render.terminalColumns;
    readSize();
    if (terminal.render.terminalRows != rows || terminal.render.terminalColumns != columns) {
        terminal.render.valid = false;
    }
    return true;
}

int terminalRows() { return measure() ? terminal.render.terminalRows : 0; }

int terminalColumns() { return measure() ? terminal.render.terminalColumns : 0; }

// How long a terminal is given to take a request for other rows: a window
// that is resized answers within a few frames, one that ignores the request
// never does.
static const int64_t rowsAnswerMicros = 500000;

// The request is xterm's window operation "resize to rows and columns"; the
// terminal answers by changing its size, which SIGWINCH announces.
int terminalRequestRows(int rows) {
    if (posixTerminalFd() < 0) return 0;
    std::string request = "\x1b[8;" + std::to_string(rows) + ";80t";
    writeAll(request.data(), request.size());
    int64_t giveUp = clockMicros() + rowsAnswerMicros;
    for (;;) {
        readSize();
        int64_t now = clockMicros();
        if (terminal.render.terminalRows == rows || now >= giveUp) break;
        posixWaitOn(giveUp, posixServeSignals, nullptr, 0);
        if (posixTerminalFd() < 0) return 0;
    }
    posixTerminalResized = 0;
    terminal.render.valid = false;
    return terminal.render.terminalRows;
}

static void appendNumber(char* out, size_t& length, int number) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 11);
    while (count > 0) out[length++] = digits[--count];
}

static void appendText(char* out, size_t& length, const char* text) {
    while (*text != '\0') out[length++] = *text++;
}

// SGR 0, cursor shown, cursor to column 1 of the row below the screen (or
// below the too-small note, when that is what the terminal shows); when the
// terminal has no row below it, its last row and a new line.
static size_t resetString(char* out) {
    size_t length = 0;
    int screenRows = localScreen.rows > 0 ? localScreen.rows : 25;
    if (terminal.noteRows > 0) screenRows = terminal.noteLines;
    int terminalRows = terminal.render.terminalRows > 0 ? terminal.render.terminalRows : 25;
    appendText(out, length, "\x1b[0m\x1b[?25h\x1b[");
    appendNumber(out, length, terminalRows > screenRows ? screenRows + 1 : terminalRows);
    appendText(out, length, ";1H");
    if (terminalRows <= screenRows) appendText(out, length, "\r\n");
    return length;
}

void posixTerminalStop(bool crashing) {
    if (!terminal.started) return;
    terminal.started = false;
    if (terminal.taken) {
        if (!crashing && !lineOwnsDevice()) draw();
        tcsetattr(terminal.fd, TCSANOW, &terminal.original);
        if (!lineOwnsDevice()) {
            char reset[64];
            writeAll(reset, resetString(reset));
        }
        terminal.taken = false;
    }
    ::close(terminal.fd);
    terminal.fd = -1;
}

void terminalStop() { posixTerminalStop(false); }

void terminalSuspend() {
    if (!terminal.started || !terminal.taken || terminal.suspended) return;
    tcsetattr(terminal.fd, TCSANOW, &terminal.original);
    static const char clear[] = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
    writeAll(clear, sizeof clear - 1);
    terminal.taken = false;
    terminal.suspended = true;
}

void terminalResume() {
    if (!terminal.suspended) return;
    terminal.suspended = false;
    // Raw mode again; takeUp forces the whole screen to be drawn.
    terminalFlush();
}
