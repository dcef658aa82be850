// keyDecode over any bytes, as the local keyboard feeds it: the first byte
// chooses whether the bytes arrive all at once or one at a time; the
// pending bytes are decoded until the decoder asks for more, and once no
// more come they are decoded as final.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/keyDecode.h"
#include "fuzz/fuzzCheck.h"

// Decodes what is pending; returns when it is empty or the decoder waits
// for more (never when final).
static void decodePending(std::vector<uint8_t>& pending, bool final) {
    while (!pending.empty()) {
        DecodedKey key = {{0xEE, 0xEE}, -1};
        size_t used = 0;
        KeyDecodeResult result = keyDecode(pending.data(), pending.size(), final, key, used);
        if (result == KeyDecodeResult::partial) {
            fuzzCheck(!final, "a final decode never waits for more");
            fuzzCheck(pending.size() <= keyDecodeLongest, "no key is longer than the longest sequence");
            return;
        }
        fuzzCheck(used >= 1, "a complete decode consumes at least one byte");
        fuzzCheck(used <= pending.size(), "a decode never consumes more than it was given");
        fuzzCheck(key.count >= 0 && key.count <= 2, "a key is 0, 1 or 2 bytes");
        if (key.count == 1) fuzzCheck(key.bytes[0] != 0, "an ordinary key is never the prefix 0");
        if (key.count == 2) {
            fuzzCheck(key.bytes[0] == 0, "an extended key is prefixed by 0");
            fuzzCheck(key.bytes[1] != 0, "an extended key has a scan code");
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    const bool oneAtATime = (data[0] & 1) != 0;
    std::vector<uint8_t> pending;
    if (oneAtATime) {
        for (size_t i = 1; i < size; ++i) {
            pending.push_back(data[i]);
            decodePending(pending, false);
        }
    } else {
        pending.assign(data + 1, data + size);
        decodePending(pending, false);
    }
    decodePending(pending, true);
    fuzzCheck(pending.empty(), "everything is decoded once no more bytes come");
    return 0;
}
