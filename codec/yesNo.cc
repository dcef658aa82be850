#include "codec/yesNo.h"

char yesNoAnswer(uint8_t key) {
    if (key == 'y' || key == 'Y') return 'Y';
    if (key == 'n' || key == 'N') return 'N';
    return 0;
}
