// Music strings played on the speaker of the sysop's machine.
#pragma once

#include <string>

void musicPlay(const std::string& text);
void musicReset();
