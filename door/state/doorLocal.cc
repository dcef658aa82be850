/*
 * Writes the text and its line end through the screen codec.
 */
#include "door/state/doorLocal.h"

#include "codec/screen.h"

void doorLocalLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}
