// The watcher's screen as a hostile socket feeds it: any bytes, cut into
// reads at lengths the first byte chooses, go into the watcher's screen, and
// the picture of it for a terminal of the rows the second byte chooses goes
// through the screen renderer. What comes out is only ever the renderer's
// own: printable text, valid UTF-8, and ESC [ with a cursor move, a colour,
// a clearing or the cursor shown or hidden; no other escape, no control byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/screenRender.h"
#include "codec/watchScreen.h"
#include "fuzz/fuzzCheck.h"

static void checkOutput(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(out[i]);
        if (byte == 0x1b) {
            fuzzCheck(i + 1 < out.size() && out[i + 1] == '[', "every escape is a control sequence");
            size_t end = i + 2;
            while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == '?')) {
                ++end;
            }
            fuzzCheck(end < out.size() && std::string("HJmhl").find(out[end]) != std::string::npos,
                      "every sequence is a move, a colour, a clearing or the cursor's");
            i = end;
            continue;
        }
        fuzzCheck(byte >= 32 && byte != 127, "no control byte comes out");
        if (byte >= 0x80) {
            size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            fuzzCheck(byte >= 0xC2 && byte <= 0xF4 && i + length <= out.size(), "UTF-8 leads are whole");
            for (size_t k = 1; k < length; ++k) {
                fuzzCheck((static_cast<uint8_t>(out[i + k]) & 0xC0) == 0x80, "UTF-8 continues");
            }
            i += length - 1;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzSetInput(data, size);
    size_t chunk = 1 + data[0] % 64;
    int rows = 1 + data[1] % 60;
    static WatchScreen watch;
    watchScreenStart(watch);
    static Screen view;
    RenderState render{};
    render.terminalRows = rows;
    render.terminalColumns = 80;
    int top = 1;
    std::string out;
    for (size_t at = 2; at < size; at += chunk) {
        size_t count = size - at < chunk ? size - at : chunk;
        watchScreenFeed(watch, reinterpret_cast<const char*>(data + at), count);
        fuzzCheck(watch.sequence.size() <= 17, "a sequence's parameters stay bounded");
        fuzzCheck(watch.screen.rows >= screenMinRows && watch.screen.rows <= screenMaxRows, "rows within the screen");
        watchScreenView(watch, rows, (at & 1) ? "note\x1b]0;x\a" : "", (at & 2) != 0, top, view);
        out.clear();
        screenRender(render, view, out);
        checkOutput(out);
    }
    return 0;
}
