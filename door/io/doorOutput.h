// Output to the caller and the sysop's local screen.
#pragma once

#include <string>

// Text to the caller and the local screen, no line end, not counted.
void doorWrite(const std::string& text);
// Text and a line end to both; counts one line and pauses with the More
// prompt after every 23rd line while morePromptOn.
void doorWriteLine(const std::string& text);
// Form feed to the caller, the local window cleared, line count reset.
void doorClearScreen();
void doorSetForeground(int colour);
void doorSetBackground(int colour);
void doorGotoXY(int column, int row);
// Local colours only, remembered in localForeground / localBackground.
void setLocalForeground(int colour);
void setLocalBackground(int colour);
void doorMorePrompt();
// A whole screen or a block of lines to the caller: what is written between
// the two leaves in one write, at the end or at the first wait before it
// (see lineBatchBegin). Paced output is never written inside one.
void doorBatchBegin();
void doorBatchEnd();
