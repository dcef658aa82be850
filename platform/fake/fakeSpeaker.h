// The speaker of the platform test double: records every call so tests can
// check what was played and when. Waits move the fake clock.
#pragma once

#include <vector>

enum class FakeSpeakerKind { tone, silence, wait };

struct FakeSpeakerEvent {
    FakeSpeakerKind kind;
    int value;  // Hz for a tone, milliseconds for a wait, 0 for silence
};

struct FakeSpeaker {
    int starts;                            // calls of speakerStart
    std::vector<FakeSpeakerEvent> events;  // tones, silences and waits, in order
};

extern FakeSpeaker fakeSpeaker;

// Forgets every call recorded so far.
void fakeSpeakerReset();
