/*
 * Separates telnet commands from data on a caller's line and prepares the door's bytes for it.
 * telnetReset must run before the first telnetDecode, which steps through the input one byte at a
 * time and keeps its phase in TelnetState, so a command may end in a later call. Completed option
 * requests go to negotiate, which updates the two option tables and appends replies for the caller
 * of telnetDecode to send. telnetEscape needs no state.
 */
#include "platform/telnet.h"

void telnetReset(TelnetState& state) {
    state.phase = TelnetPhase::data;
    state.verb = 0;
    state.subnegotiationLength = 0;
    for (int option = 0; option < 256; ++option) {
        state.doorSide[option] = false;
        state.callerSide[option] = false;
    }
}

static bool doorTakes(uint8_t option) {
    return option == telnetOptionEcho || option == telnetOptionSuppressGoAhead || option == telnetOptionBinary;
}

static bool callerMay(uint8_t option) {
    return option == telnetOptionSuppressGoAhead || option == telnetOptionBinary;
}

static void answer(std::string& answers, uint8_t verb, uint8_t option) {
    answers += static_cast<char>(telnetIac);
    answers += static_cast<char>(verb);
    answers += static_cast<char>(option);
}

// One request for an option, answered when it would change the option's state.
static void negotiate(TelnetState& state, uint8_t verb, uint8_t option, std::string& answers) {
    // A refusal records nothing, so a repeated DO 24 gets WONT 24 each time, whereas a second DO
    // for an option already on gets no reply.
    switch (verb) {
    case telnetDo:
        if (!doorTakes(option)) {
            answer(answers, telnetWont, option);
        } else if (!state.doorSide[option]) {
            state.doorSide[option] = true;
            answer(answers, telnetWill, option);
        }
        break;
    case telnetDont:
        if (state.doorSide[option]) {
            state.doorSide[option] = false;
            answer(answers, telnetWont, option);
        }
        break;
    case telnetWill:
        if (!callerMay(option)) {
            answer(answers, telnetDont, option);
        } else if (!state.callerSide[option]) {
            state.callerSide[option] = true;
            answer(answers, telnetDo, option);
        }
        break;
    // Only 251 to 254 are stored as a verb, so WONT is all that is left here.
    default:  // WONT
        if (state.callerSide[option]) {
            state.callerSide[option] = false;
            answer(answers, telnetDont, option);
        }
        break;
    }
}

int telnetDecode(TelnetState& state, const uint8_t* bytes, int count, uint8_t* data, std::string& answers) {
    // kept never passes i, and each byte is read before data is written; this is what lets data
    // and bytes be the same buffer.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        switch (state.phase) {
        case TelnetPhase::data:
            if (byte == telnetIac) {
                state.phase = TelnetPhase::command;
            } else {
                data[kept++] = byte;
            }
            break;
        case TelnetPhase::command:
            if (byte == telnetIac) {
                data[kept++] = byte;
                state.phase = TelnetPhase::data;
            } else if (byte == telnetSb) {
                state.subnegotiationLength = 0;
                state.phase = TelnetPhase::subnegotiation;
            } else if (byte >= telnetWill) {
                state.verb = byte;
                state.phase = TelnetPhase::option;
            } else {
                // A two-byte command (NOP, GA, AYT, BRK, a stray SE...):
                // nothing the door acts on.
                state.phase = TelnetPhase::data;
            }
            break;
        case TelnetPhase::option:
            negotiate(state, state.verb, byte, answers);
            state.phase = TelnetPhase::data;
            break;
        case TelnetPhase::subnegotiation:
        case TelnetPhase::subnegotiationCommand:
            // The count lives in the state and so holds across calls. Bytes 1 to 512 are dropped,
            // IAC and SE included; the 513th switches to data and is read again by the --i, this
            // time as input.
            if (++state.subnegotiationLength > telnetSubnegotiationLimit) {
                state.phase = TelnetPhase::data;
                // The byte that went over the limit is the caller's again.
                --i;
                break;
            }
            if (state.phase == TelnetPhase::subnegotiation) {
                if (byte == telnetIac) state.phase = TelnetPhase::subnegotiationCommand;
            } else {
                // IAC SE ends it; IAC IAC is a 255 within it; the door uses
                // no subnegotiation, so its contents are dropped.
                state.phase = byte == telnetSe ? TelnetPhase::data : TelnetPhase::subnegotiation;
            }
            break;
        }
    }
    return kept;
}

int telnetEscape(const uint8_t* bytes, int count, uint8_t* out) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        // The bytes 65 255 66 become 65 255 255 66 and 4 is returned. Because written runs ahead
        // of i, out must not overlap bytes.
        out[written++] = bytes[i];
        if (bytes[i] == telnetIac) out[written++] = telnetIac;
    }
    return written;
}
