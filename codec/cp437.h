// The PC character set (code page 437) as Unicode: the glyph each byte shows
// on the local screen, including the control range (smileys, arrows, ...).
#pragma once

#include <cstdint>
#include <string>

char32_t cp437ToUnicode(uint8_t byte);
// Appends the UTF-8 form of the byte's glyph.
void cp437AppendUtf8(uint8_t byte, std::string& out);
