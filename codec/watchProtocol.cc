#include "codec/watchProtocol.h"

#include <algorithm>
#include <cstdio>

#include "codec/outsideText.h"

void watchParserStart(WatchParser& parser, size_t maxPayload) {
    parser.maxPayload = maxPayload;
    parser.pending.clear();
    parser.failed = false;
}

static int number16(const std::string& text, size_t at) {
    // Through uint8_t because char may be signed; the bytes 1 and 44 give 1 * 256 + 44 = 300.
    return static_cast<uint8_t>(text[at]) << 8 | static_cast<uint8_t>(text[at + 1]);
}

static void append16(std::string& out, int value) {
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

// The header is taken first; its length is checked as soon as the header is
// whole, so pending never holds more than a header and maxPayload bytes.
bool watchParse(WatchParser& parser, const uint8_t*& bytes, size_t& count, WatchFrame& frame) {
    while (!parser.failed && count > 0) {
        size_t want = watchHeaderSize;
        if (parser.pending.size() >= watchHeaderSize) want += static_cast<size_t>(number16(parser.pending, 1));
        // Takes no byte past the current step, header or payload, so the start of a following
        // frame stays with the caller.
        size_t take = std::min(count, want - parser.pending.size());
        parser.pending.append(reinterpret_cast<const char*>(bytes), take);
        bytes += take;
        count -= take;
        if (parser.pending.size() < watchHeaderSize) continue;
        size_t length = static_cast<size_t>(number16(parser.pending, 1));
        if (length > parser.maxPayload) {
            // From here on the parser takes no bytes until watchParserStart clears the flag.
            parser.failed = true;
            parser.pending.clear();
            return false;
        }
        // A length of 0 is met here in the same pass that completes the header.
        if (parser.pending.size() == watchHeaderSize + length) {
            frame.type = static_cast<uint8_t>(parser.pending[0]);
            frame.payload.assign(parser.pending, watchHeaderSize, length);
            parser.pending.clear();
            return true;
        }
    }
    return false;
}

static bool sizeFits(int rows, int columns) {
    return rows >= 1 && rows <= watchMaxRows && columns >= 1 && columns <= watchMaxColumns;
}

bool watchCheckRequest(const WatchFrame& frame, WatchRequest& request) {
    // Written before the tests, so the caller's request is overwritten even when the result is
    // false.
    request = WatchRequest{frame.type, 0, 0};
    const std::string& p = frame.payload;
    switch (frame.type) {
    case watchHello:
        if (p.size() != 5 || static_cast<uint8_t>(p[0]) != watchVersion) return false;
        request.rows = number16(p, 1);
        request.columns = number16(p, 3);
        return sizeFits(request.rows, request.columns);
    case watchSize:
        if (p.size() != 4) return false;
        request.rows = number16(p, 0);
        request.columns = number16(p, 2);
        return sizeFits(request.rows, request.columns);
    case watchKeys:
        return !p.empty() && p.size() <= watchRequestMaxPayload;
    case watchDetach:
    case watchQuery:
        return p.empty();
    default:
        return false;
    }
}

void watchAppendFrame(std::string& out, uint8_t type, const std::string& payload) {
    // Cut first, so the length written matches the bytes that follow.
    size_t length = std::min(payload.size(), watchReplyMaxPayload);
    out += static_cast<char>(type);
    append16(out, static_cast<int>(length));
    out.append(payload, 0, length);
}

std::string watchSizePayload(int rows, int columns) {
    std::string out;
    append16(out, rows);
    append16(out, columns);
    return out;
}

std::string watchHelloPayload(int rows, int columns) {
    return std::string(1, static_cast<char>(watchVersion)) + watchSizePayload(rows, columns);
}

std::string watchPlainText(const std::string& text) { return outsideTextMarked(text); }

static std::string timeLeftText(const WatchNodeStatus& status, int64_t nowMicros) {
    if (!status.timed) return "";
    // With 125 seconds left, measured 5.4 seconds ago, the division gives 5 and the text is 2:00.
    int64_t left = status.secondsLeft - (nowMicros - status.measuredMicros) / 1000000;
    if (left < 0) left = 0;
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(left / 60), static_cast<int>(left % 60));
    return text;
}

std::string watchInfoPayload(const WatchNodeStatus& status, int64_t nowMicros) {
    // An untimed caller leaves the third field empty but its tab stays, so the later fields keep
    // their places.
    return std::to_string(status.node) + "\t" + watchPlainText(status.caller) + "\t" +
           timeLeftText(status, nowMicros) + "\t" + watchPlainText(status.activity) + "\t" +
           watchPlainText(status.since);
}
