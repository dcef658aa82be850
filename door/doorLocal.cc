/*
 * Writes text through the screen layer, then starts a new line.
 */
#include "door/doorLocal.h"

#include "platform/screen.h"

void doorLocalLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}
