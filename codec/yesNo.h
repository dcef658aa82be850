// The rule of every y/n question the programs ask: y or n in either case
// answers it, and every other key is passed over.
#pragma once

#include <cstdint>

// 'Y' or 'N' for the key that answers, 0 for any other.
char yesNoAnswer(uint8_t key);
