/*
 * Keeps the node's screen and a note, and draws both on the sysop's terminal. watchPictureStart
 * comes first; a new note shows only at the next watchPictureDraw, which composes a view, renders
 * it into a frame and writes that. watchPictureFinish comes last, as it stops the terminal before
 * printing its message.
 */
#include "watch/watchPicture.h"

#include "platform/clock.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"
#include "platform/watchLink.h"

// How long a note is shown over the status line on a terminal with no row
// below the screen, before the picture takes the row back.
static const int64_t noteOverMicros = 3000000;

void watchPictureStart(WatchPicture& picture, int rows, int columns) {
    watchScreenStart(picture.screen);
    picture.render.valid = false;
    picture.render.bellsSounded = 0;
    picture.render.terminalRows = rows;
    picture.render.terminalColumns = columns;
    picture.top = 1;
    picture.note.clear();
    picture.noteOverUntil = 0;
}

void watchPictureDraw(WatchPicture& picture) {
    static Screen view;
    bool noteOver = clockMicros() < picture.noteOverUntil;
    watchScreenView(picture.screen, picture.render.terminalRows, picture.note, noteOver, picture.top, view);
    picture.frame.clear();
    screenRender(picture.render, view, picture.frame);
    watchTerminalWrite(picture.frame);
}

void watchPictureSetNote(WatchPicture& picture, const std::string& note) {
    picture.note = note;
    // Nothing redraws by itself when this moment passes: the caller has to draw again to uncover
    // the status line.
    picture.noteOverUntil = clockMicros() + noteOverMicros;
}

int watchPictureFinish(const WatchPicture& picture, const std::string& message, int code) {
    terminalStop();
    std::string text;
    if (watchStandardOutputIsTerminal()) {
        int rows = picture.render.terminalRows;
        int noteRow = watchScreenNoteRow(picture.screen, rows);
        if (noteRow > picture.screen.screen.rows) {
            text = "\x1b[" + std::to_string(noteRow) + ";1H\x1b[0m\x1b[2K";
        } else {
            // From the last row the line feed scrolls the picture up by one, freeing a line for
            // the message. Colours are reset before the erase so that the line clears to the
            // default background.
            text = "\x1b[" + std::to_string(rows) + ";1H\x1b[0m\r\n\x1b[2K";
        }
    }
    standardOutputWrite(text + message + "\n");
    return code;
}
