/*
 * Reads keys until yesNoAnswer accepts one; a zero byte's follower goes too, lest it pass for an
 * answer.
 */
#include "ranks/sysopAnswer.h"

#include "codec/yesNo.h"
#include "platform/keyboard.h"

uint8_t sysopYesNoKey() {
    for (;;) {
        uint8_t key = keyboardReadKey();
        if (key == 0) {
            keyboardReadKey();
            continue;
        }
        if (yesNoAnswer(key) != 0) return key;
    }
}
