// The keys a watcher may give the door: the sysop's keys (Alt-C chat, Alt-I
// the information screen, Alt-H help, the up and down arrows, Alt-F the
// filter flag) and what chat and the sysop's screens need (printable
// characters, Enter, Backspace, ESC). Those typing keys pass only while a
// sysop's screen is open or asked for: outside them a watcher's typing
// would be taken as the caller's game keys. Everything else is dropped;
// Alt-D, the shell, is never passed and is reported so the watcher can be
// told.
#pragma once

#include <cstddef>
#include <cstdint>

struct WatchKeysResult {
    size_t count;        // bytes written to out, in the PC keyboard's form
    bool shellRefused;   // an Alt-D was among the keys
    bool screenAsked;    // an Alt-C, Alt-H or Alt-I passed
};

// Decodes the bytes a watcher's terminal sent (one read, so a key's escape
// sequence is whole; a lone ESC at the end is the ESC key) and writes the
// keys that pass to out, as many as room holds, whole keys only. Typing
// keys pass when typing is set, and behind an Alt-C, Alt-H or Alt-I that
// passed in the same bytes.
WatchKeysResult watchFilterKeys(const uint8_t* bytes, size_t count, bool typing, uint8_t* out, size_t room);
