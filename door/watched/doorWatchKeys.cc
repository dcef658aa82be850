/*
 * Splits a watcher's bytes into keys and copies out those the door may take, judging extended keys
 * by scan code and typing by character and by whether a screen wants it.
 */
#include "door/watched/doorWatchKeys.h"

#include "codec/keyDecode.h"
#include "codec/scanCode.h"

static bool passesExtended(uint8_t scan) {
    switch (scan) {
    case scanAltI:
    case scanAltF:
    case scanAltH:
    case scanAltC:
    case scanUp:
    case scanDown:
        return true;
    default:
        return false;
    }
}

// The keys that open a sysop's screen waiting for the sysop's typing.
static bool opensScreen(uint8_t scan) { return scan == scanAltI || scan == scanAltH || scan == scanAltC; }

static bool passesPlain(uint8_t ch) { return ch == 8 || ch == 13 || ch == 27 || (ch >= 32 && ch <= 126); }

WatchKeysResult watchFilterKeys(const uint8_t* bytes, size_t count, bool typing, uint8_t* out, size_t room) {
    WatchKeysResult result = {0, false, false};
    size_t at = 0;
    while (at < count) {
        DecodedKey key = {};
        size_t used = 0;
        keyDecode(bytes + at, count - at, true, key, used);
        // Moves on at least one byte even when the decoder used none, so the loop ends.
        at += used > 0 ? used : 1;
        bool passes = false;
        if (key.count == 1) passes = (typing || result.screenAsked) && passesPlain(key.bytes[0]);
        if (key.count == 2) {
            passes = passesExtended(key.bytes[1]);
            if (key.bytes[1] == scanAltD) result.shellRefused = true;
        }
        // With one byte of room left a two-byte key is dropped whole, yet a later one-byte key may
        // still fit.
        if (!passes || result.count + static_cast<size_t>(key.count) > room) continue;
        for (int i = 0; i < key.count; ++i) out[result.count++] = key.bytes[i];
        // Set only after the key is written: one dropped for lack of room lets no typing through.
        if (key.count == 2 && opensScreen(key.bytes[1])) result.screenAsked = true;
    }
    return result;
}
