/*
 * Stands in for the speaker by appending each tone, silence and wait to one shared record in call
 * order; a wait also sleeps through the platform clock.
 */
#include "platform/fake/fakeSpeaker.h"

#include "platform/clock.h"
#include "platform/speaker.h"

FakeSpeaker fakeSpeaker;

void fakeSpeakerReset() { fakeSpeaker = FakeSpeaker{}; }

void speakerStart() { ++fakeSpeaker.starts; }

void speakerTone(int hz) { fakeSpeaker.events.push_back({FakeSpeakerKind::tone, hz}); }

void speakerSilence() { fakeSpeaker.events.push_back({FakeSpeakerKind::silence, 0}); }

void speakerWaitMs(int milliseconds) {
    fakeSpeaker.events.push_back({FakeSpeakerKind::wait, milliseconds});
    clockSleepMs(milliseconds);
}
