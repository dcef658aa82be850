// The DORINFO reader on any node parameter and file contents. The first byte
// gives the parameter's length (low 3 bits) and COLOR1 (bit 3); the
// parameter follows, then the file, stored under the name the parameter
// makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/startup/doorDorinfo.h"
#include "door/state/doorState.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    fuzzStartRemoteDoor();
    size_t parameterLength = data[0] & 7;
    if (parameterLength > size - 1) parameterLength = size - 1;
    std::string parameter = fuzzText(data + 1, parameterLength);
    doorState.color1 = (data[0] & 8) != 0;
    if (!parameter.empty()) fake.args.push_back(parameter);
    fakeSetFile(doorDorinfoName(parameter), fuzzText(data + 1 + parameterLength, size - 1 - parameterLength));
    try {
        doorReadDorinfo(doorDorinfoName(parameter));
    } catch (const FakeProgramExit&) {
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
