// The watch protocol as the door takes it from a watcher: any bytes, cut into
// reads at lengths the first bytes choose, go through the parser; every
// frame is checked as a request and the keys of a key frame go through the
// watcher's key filter. No key outside the sysop's set comes out, no typing
// outside a sysop's screen, and the parser never holds more than one
// frame's bytes.
#include <cstddef>
#include <cstdint>

#include "codec/watchProtocol.h"
#include "door/watched/doorWatchKeys.h"
#include "fuzz/fuzzCheck.h"

static bool sysopKey(const uint8_t* key, size_t count) {
    if (count == 1) {
        uint8_t ch = key[0];
        return ch == 8 || ch == 13 || ch == 27 || (ch >= 32 && ch <= 126);
    }
    if (count != 2 || key[0] != 0) return false;
    switch (key[1]) {
    case 23: case 33: case 35: case 46: case 72: case 80: return true;
    default: return false;
    }
}

static bool opensScreen(const uint8_t* key, size_t count) {
    return count == 2 && (key[1] == 23 || key[1] == 35 || key[1] == 46);
}

static void checkKeys(const WatchFrame& frame, bool typing) {
    uint8_t out[2 * watchRequestMaxPayload];
    WatchKeysResult result = watchFilterKeys(reinterpret_cast<const uint8_t*>(frame.payload.data()),
                                             frame.payload.size(), typing, out, sizeof out);
    bool screen = false;
    fuzzCheck(result.count <= sizeof out, "the filter writes within its room");
    for (size_t at = 0; at < result.count;) {
        size_t length = out[at] == 0 ? 2 : 1;
        fuzzCheck(at + length <= result.count, "only whole keys come out");
        fuzzCheck(sysopKey(out + at, length), "every key that passes is in the sysop's set");
        fuzzCheck(!(length == 2 && out[at + 1] == 32), "Alt-D never passes");
        fuzzCheck(typing || screen || length == 2, "no typing before a sysop's screen is asked for");
        screen = screen || opensScreen(out + at, length);
        at += length;
    }
    fuzzCheck(result.screenAsked == screen, "a screen is asked for exactly when its key passed");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzSetInput(data, size);
    size_t chunk = 1 + data[0] % 64;
    bool typing = (data[0] & 0x80) != 0;
    WatchParser parser;
    watchParserStart(parser, watchRequestMaxPayload);
    for (size_t at = 1; at < size; at += chunk) {
        const uint8_t* bytes = data + at;
        size_t count = size - at < chunk ? size - at : chunk;
        WatchFrame frame;
        while (watchParse(parser, bytes, count, frame)) {
            fuzzCheck(frame.payload.size() <= watchRequestMaxPayload, "a frame is within the limit");
            WatchRequest request;
            if (watchCheckRequest(frame, request)) {
                if (request.type == watchHello || request.type == watchSize) {
                    fuzzCheck(request.rows >= 1 && request.rows <= watchMaxRows, "rows within bounds");
                    fuzzCheck(request.columns >= 1 && request.columns <= watchMaxColumns, "columns within bounds");
                }
                if (request.type == watchKeys) checkKeys(frame, typing);
            }
            fuzzCheck(parser.pending.size() <= watchHeaderSize + watchRequestMaxPayload, "bounded pending bytes");
        }
        fuzzCheck(parser.pending.size() <= watchHeaderSize + watchRequestMaxPayload, "bounded pending bytes");
        fuzzCheck(parser.failed || count == 0, "a working parser takes every byte");
        if (parser.failed) break;
    }
    // Whatever came, the filter alone keeps to the set too.
    WatchFrame raw{watchKeys, std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64)};
    checkKeys(raw, typing);
    return 0;
}
