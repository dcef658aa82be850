#include "console/music.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/speaker.h"

// Pitches in Hz: entry 12 x octave + semitone + 1 is the note of that octave,
// octave 0 starting at 65 Hz; entry 0 is silence.
static constexpr int noteCount = 85;

static constexpr std::array<uint16_t, noteCount> buildNoteFrequency() {
    constexpr uint16_t octaveThree[12] = {131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247};
    std::array<uint16_t, noteCount> table{};
    for (int i = 0; i < 12; ++i) {
        table[13 + i] = octaveThree[i];
        table[1 + i] = static_cast<uint16_t>(octaveThree[i] / 2);
    }
    for (int i = 25; i < noteCount; ++i) table[i] = static_cast<uint16_t>(table[i - 12] * 2);
    return table;
}

static constexpr std::array<uint16_t, noteCount> noteFrequency = buildNoteFrequency();

// Semitone above C of the note letters A to G.
static constexpr int noteSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

// The player's settings, which live from one string to the next.
struct MusicPlayer {
    int octave;
    long double articulation;  // fraction of a note's time that sounds
    long double noteLength;    // fraction of a whole note
    long double quarterMs;     // milliseconds per quarter note
};

static MusicPlayer music;

void musicReset() {
    music.octave = 4;
    music.articulation = 7.0L / 8.0L;
    music.noteLength = 1.0L / 4.0L;
    music.quarterMs = 500.0L;
}

static bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

static char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

// Reads the digits from position onward in 16-bit arithmetic (beyond 32767
// the value wraps). The position is left on the last digit, or one before
// where it started when there was none, so the caller's step lands after.
static int musicReadNumber(const std::string& text, int& position) {
    int16_t value = 0;
    int at = position;
    while (at < static_cast<int>(text.size()) && isDigit(text[at])) {
        value = static_cast<int16_t>(value * 10 + (text[at] - '0'));
        ++at;
    }
    position = at - 1;
    return value;
}

// A time as the speaker takes it: a 16-bit count of milliseconds.
static int milliseconds(long double time) {
    if (!(time > 0.0L)) return 0;
    if (time > 65535.0L) return 65535;
    return static_cast<int>(time);
}

struct Sound {
    int pitch;             // Hz, 0 for none
    long double sounding;  // milliseconds, already truncated
    long double silent;
};

static void play(const Sound& sound) {
    speakerTone(sound.pitch);
    speakerWaitMs(milliseconds(sound.sounding));
    speakerSilence();
    speakerWaitMs(milliseconds(sound.silent));
}

// Sounding and silent times of a note of the current length.
static void timesAtLength(Sound& sound) {
    long double full = (music.noteLength / 0.25L) * music.quarterMs;
    sound.sounding = std::trunc(full * music.articulation);
    sound.silent = std::trunc((1.0L - music.articulation) * full);
}

static int clampedNote(int entry) {
    if (entry < 0) return 0;
    return entry >= noteCount ? noteCount - 1 : entry;
}

// A note letter at position i, with its suffixes: sharp or flat, a length of
// its own, dots.
static void playNote(const std::string& text, int& i, char letter, Sound& sound) {
    int entry = 12 * music.octave + noteSemitone[letter - 'A'] + 1;
    timesAtLength(sound);
    char next = text[i + 1];
    if (next == '#' || next == '+' || next == '-') {
        ++i;
        entry += next == '-' ? -1 : 1;
    }
    // B sharp in the top octave would lie past the table: it takes the
    // highest pitch instead.
    sound.pitch = noteFrequency[clampedNote(entry)];
    if (isDigit(text[i + 1])) {
        ++i;
        int n = musicReadNumber(text, i);
        // A length of 0 would divide by zero; the note keeps the current length.
        if (n != 0) {
            long double f = (1.0L / n) / 0.25L;
            sound.sounding = std::trunc((music.articulation * music.quarterMs) * f);
            sound.silent = std::trunc(((1.0L - music.articulation) * f) * music.quarterMs);
        }
    }
    if (text[i + 1] == '.') {
        long double factor = 1.0L;
        while (text[i + 1] == '.') {
            factor *= 1.5L;
            ++i;
        }
        sound.sounding = std::trunc(sound.sounding * factor);
    }
    play(sound);
}

static int readAfter(const std::string& text, int& i) {
    ++i;
    return musicReadNumber(text, i);
}

void musicPlay(const std::string& text) {
    // The trailing space is a look-ahead sentinel: every command may look at
    // the character after its own without leaving the string.
    const std::string padded = text + ' ';
    const int length = static_cast<int>(text.size());
    // The previous sound of this string, which N repeats for a number out of
    // range; before any sound that is a rest of no length.
    Sound sound = {0, 0.0L, 0.0L};
    for (int i = 0; i < length; ++i) {
        char command = upper(padded[i]);
        switch (command) {
        case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
            playNote(padded, i, command, sound);
            break;
        case 'N': {
            int n = readAfter(padded, i);
            if (n >= 1 && n < noteCount) {
                sound.pitch = noteFrequency[n];
                timesAtLength(sound);
            } else if (n == 0) {
                sound.pitch = 0;
                sound.sounding = 0.0L;
                sound.silent = std::trunc((music.noteLength / 0.25L) * (music.articulation * music.quarterMs));
            }
            play(sound);
            break;
        }
        case 'O': {
            ++i;
            char digit = padded[i];
            music.octave = (digit >= '0' && digit <= '6') ? digit - '0' : 4;
            break;
        }
        case '<':
            if (music.octave > 0) --music.octave;
            break;
        case '>':
            if (music.octave < 6) ++music.octave;
            break;
        case 'L': {
            int n = readAfter(padded, i);
            if (n > 0) music.noteLength = 1.0L / n;
            break;
        }
        case 'T': {
            // A tempo of 0 (or T alone) would divide by zero; it is ignored.
            int n = readAfter(padded, i);
            if (n != 0) music.quarterMs = (60.0L / n) * 1000.0L;
            break;
        }
        case 'P': {
            int n = readAfter(padded, i);
            if (n < 1) n = 1;
            if (n > 64) n = 64;
            sound.pitch = 0;
            sound.sounding = 0.0L;
            sound.silent = std::trunc(((1.0L / n) / 0.25L) * music.quarterMs);
            play(sound);
            break;
        }
        case 'M': {
            ++i;
            char style = padded[i];  // taken as it stands, not upper-cased
            if (style == 'N') music.articulation = 7.0L / 8.0L;
            else if (style == 'L') music.articulation = 1.0L;
            else if (style == 'S') music.articulation = 3.0L / 4.0L;
            break;
        }
        default:
            break;
        }
    }
    speakerSilence();
}
