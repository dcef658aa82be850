/*
 * Turns the bytes a door writes into a screen that tests can read as text, with libvterm as the
 * terminal. A session joins one door to a screen for each side it has: the side's sink passes on
 * what the host reads, so a screen changes only while the host is reading, as in hostPump or the
 * waits. The emulator and the sink both keep the HostScreen's address, so it must not move while
 * in use. Rows and columns count from 1 outside and from 0 in libvterm.
 */
#include "tests/host/hostScreen.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Encodes one code point as UTF-8, six bits to each trailing byte: 0x2588 gives 0xE2, 0x96, 0x88.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int termProp(VTermProp prop, VTermValue* val, void* user) {
    HostScreen& s = *static_cast<HostScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s.cursorVisible = val->boolean != 0;
    return 1;
}

// The entries go by position, and the property callback is the fourth. libvterm keeps the pointer,
// so the table must outlive every screen.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, termProp, nullptr, nullptr, nullptr, nullptr,
};

// Answers to the door's queries (cursor position reports and the like) go
// back to it as a real terminal's would.
void answer(const char* bytes, size_t len, void* user) {
    HostScreen& s = *static_cast<HostScreen*>(user);
    while (len > 0 && s.answerFd >= 0) {
        ssize_t n = write(s.answerFd, bytes, len);
        if (n > 0) {
            bytes += n;
            len -= size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The host's end does not block, so a full line is waited on for up to 10 ms before
            // the next try. Errors other than EAGAIN and EINTR drop the rest of the answer.
            pollfd room = {s.answerFd, POLLOUT, 0};
            poll(&room, 1, 10);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

void feedSink(void* user, const char* bytes, size_t len) { hostScreenFeed(*static_cast<HostScreen*>(user), bytes, len); }

}  // namespace

// Reopening is allowed: the former emulator is freed and the recorded bytes are emptied.
void hostScreenOpen(HostScreen& s, int rows, int cols, const HostScreenStyle& style, int answerFd) {
    hostScreenFree(s);
    s.rows = rows;
    s.cols = cols;
    s.style = style;
    s.answerFd = style.answers ? answerFd : -1;
    s.cursorVisible = true;
    s.bytes.clear();
    s.vt = vterm_new(rows, cols);
    vterm_set_utf8(s.vt, style.utf8 ? 1 : 0);
    vterm_output_set_callback(s.vt, answer, &s);
    s.screen = vterm_obtain_screen(s.vt);
    // Set before the reset, so that the properties the reset reports already reach termProp.
    vterm_screen_set_callbacks(s.screen, &screenCallbacks, &s);
    vterm_screen_reset(s.screen, 1);
}

// Leaves bytes alone, so a test can still search the output after the door is closed. Clearing the
// pointers makes a second call harmless.
void hostScreenFree(HostScreen& s) {
    if (s.vt) vterm_free(s.vt);
    s.vt = nullptr;
    s.screen = nullptr;
    s.answerFd = -1;
}

// The raw bytes are recorded first, even without an emulator. With formFeedClears, "AB", form
// feed, "CD" reaches the emulator as "AB", cursor home and clear, "CD"; the form feed itself is
// left out, though bytes keeps it.
void hostScreenFeed(HostScreen& s, const char* bytes, size_t len) {
    s.bytes.append(bytes, len);
    if (!s.vt) return;
    size_t start = 0;
    for (size_t i = 0; i < len && s.style.formFeedClears; ++i) {
        if (bytes[i] != 12) continue;
        vterm_input_write(s.vt, bytes + start, i - start);
        vterm_input_write(s.vt, "\x1b[H\x1b[2J", 7);
        start = i + 1;
    }
    vterm_input_write(s.vt, bytes + start, len - start);
}

// Takes the descriptor as it is now, so the door must be started first. It replaces the answerFd
// given to hostScreenOpen.
void hostScreenAttach(HostScreen& s, HostSide& side) {
    side.sink.feed = feedSink;
    side.sink.user = &s;
    if (s.style.answers) s.answerFd = side.fd;
}

std::string hostScreenRow(const HostScreen& s, int row) {
    std::string out;
    if (!s.screen || row < 1 || row > s.rows) return out;
    for (int col = 0; col < s.cols; ++col) {
        VTermScreenCell cell;
        VTermPos pos = {row - 1, col};
        // Unwritten cells become blanks, so that the text after them keeps its column. The value
        // -1 marks the second half of a wide character.
        if (!vterm_screen_get_cell(s.screen, pos, &cell) || cell.chars[0] == 0 || cell.chars[0] == uint32_t(-1)) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) appendUtf8(out, cell.chars[i]);
        // A character of width 2 at column 4 moves col to 5, and the loop then goes on at 6.
        if (cell.width > 1) col += cell.width - 1;
    }
    // Trailing blanks are cut, so a search for text that ends in spaces fails at the end of a row.
    size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos ? 0 : end + 1);
    return out;
}

std::string hostScreenText(const HostScreen& s) {
    std::string out;
    for (int row = 1; row <= s.rows; ++row) {
        if (row > 1) out += '\n';
        out += hostScreenRow(s, row);
    }
    return out;
}

// A from below 1 starts at the top row; 0 means not found, as rows begin at 1.
int hostScreenRowOf(const HostScreen& s, const std::string& text, int from) {
    for (int row = from < 1 ? 1 : from; row <= s.rows; ++row)
        if (hostScreenRow(s, row).find(text) != std::string::npos) return row;
    return 0;
}

// Without an emulator the answer is row 1, column 1.
void hostScreenCursor(const HostScreen& s, int& row, int& col) {
    VTermPos pos = {0, 0};
    if (s.vt) vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    row = pos.row + 1;
    col = pos.col + 1;
}

// Uses an emulator of its own with no callbacks, so queries in the bytes go unanswered. Each cell
// gives exactly one character, "?" for anything beyond ASCII, so an offset in a line is its
// column.
std::string hostScreenOf(const std::string& bytes, int rows, int cols) {
    VTerm* vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    std::string out;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int col = 0; col < cols; ++col) {
            VTermScreenCell cell;
            VTermPos pos = {row, col};
            uint32_t c = vterm_screen_get_cell(screen, pos, &cell) ? cell.chars[0] : 0;
            line += c == 0 ? ' ' : c < 128 ? char(c) : '?';
        }
        // On a blank line find_last_not_of gives npos, and adding 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += (row ? "\n" : "") + line;
    }
    vterm_free(vt);
    return out;
}

// Screens are opened only once the door has started, because attaching needs the side's
// descriptor. A side the door lacks gets no emulator.
bool hostSessionStart(HostSession& s, const HostDoorStart& start, const HostScreenStyle& callerStyle) {
    hostClose(s);
    if (!hostStart(s.proc, start)) return false;
    if (s.proc.caller.kind != HostLine::none) {
        hostScreenOpen(s.caller, start.callerRows, start.callerCols, callerStyle);
        hostScreenAttach(s.caller, s.proc.caller);
    }
    if (s.proc.sysop.kind == HostLine::pty) {
        hostScreenOpen(s.sysop, start.sysopRows, start.sysopCols, hostLocalTerminal);
        hostScreenAttach(s.sysop, s.proc.sysop);
    }
    return true;
}

bool hostStartLocal(HostSession& s, const std::vector<std::string>& args, const std::string& dir, int rows, int cols,
                    const std::vector<std::string>& env) {
    HostDoorStart start;
    start.args = args;
    start.dir = dir;
    start.env = env;
    start.callerRows = rows;
    start.callerCols = cols;
    return hostSessionStart(s, start, hostLocalTerminal);
}

void hostPump(HostSession& s, int ms) { hostPump(s.proc, ms); }

bool hostSend(HostSession& s, const std::string& bytes) { return hostSend(s.proc, s.proc.caller, bytes); }

bool hostSysopTypes(HostSession& s, const std::string& bytes) { return hostSend(s.proc, s.proc.sysop, bytes); }

// The screen should be one of this session's, since the wait reads only this door. Text that runs
// over a row's end is found only with the newline in it.
bool hostWaitText(HostSession& s, const HostScreen& screen, const std::string& text, int timeoutMs) {
    return hostWaitUntil(s.proc, timeoutMs, [&] { return hostScreenText(screen).find(text) != std::string::npos; });
}

// Searches all that was received, so it also finds escape sequences and text since overwritten on
// the screen.
bool hostWaitBytes(HostSession& s, const HostScreen& screen, const std::string& bytes, int timeoutMs, size_t from) {
    return hostWaitUntil(s.proc, timeoutMs, [&] {
        return screen.bytes.find(bytes, from < screen.bytes.size() ? from : screen.bytes.size()) != std::string::npos;
    });
}

void hostHangUp(HostSession& s) { hostHangUp(s.proc); }

int hostWaitExit(HostSession& s, int timeoutMs) { return hostWaitExit(s.proc, timeoutMs); }

// hostSessionStart calls this first, so it has to work on a session never started as well as on a
// finished one.
void hostClose(HostSession& s) {
    hostClose(s.proc);
    hostScreenFree(s.caller);
    hostScreenFree(s.sysop);
}
