// The watcher's terminal: the node's screen as the door sent it, the
// picture of it this terminal shows, and the note beside it.
#pragma once

#include <cstdint>
#include <string>

#include "codec/screenRender.h"
#include "codec/watchScreen.h"

struct WatchPicture {
    WatchScreen screen;
    RenderState render;
    int top;
    std::string note;
    int64_t noteOverUntil;   // a note shown over the status line gives the row back then
    std::string frame;
};

// A blank node's screen for a terminal of the given size, no note yet.
void watchPictureStart(WatchPicture& picture, int rows, int columns);
// Draws what changed of the picture on the terminal.
void watchPictureDraw(WatchPicture& picture);
// A note for the sysop from now on; on a terminal with no row below the
// screen it is shown over the status line for a few seconds.
void watchPictureSetNote(WatchPicture& picture, const std::string& note);
// Gives the terminal back and says how the watch ended: on the note's row,
// cleared whole, when the terminal has one below the picture, else on a
// line of its own below it. Returns code.
int watchPictureFinish(const WatchPicture& picture, const std::string& message, int code);
