#include "door/state/doorState.h"

DoorState doorState;

std::string doorCut(const std::string& value, size_t width) {
    return value.size() <= width ? value : value.substr(0, width);
}
