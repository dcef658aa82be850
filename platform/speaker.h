// The PC speaker of the sysop's machine: tones of a given frequency, silence
// and waits. Where the machine has no speaker the program may drive, tones
// are silent and every wait still takes its time.
#pragma once

// Picks the sound device; done once, later calls change nothing. Never
// fails: without a device the speaker stays silent.
void speakerStart();
// Starts a tone of the given frequency in Hz; 18 Hz or less starts nothing.
void speakerTone(int hz);
// Stops the tone.
void speakerSilence();
// Waits the given milliseconds (0 or less returns at once); what has been
// written to the local screen is on the terminal before the wait begins.
void speakerWaitMs(int milliseconds);
