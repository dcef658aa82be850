#include "codec/telnet.h"

void telnetReset(TelnetState& state) {
    state.phase = TelnetPhase::data;
    state.verb = 0;
    state.noTelnet = false;
    for (int option = 0; option < 256; ++option) {
        state.doorSide[option] = TelnetOption::off;
        state.callerSide[option] = TelnetOption::off;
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

// The caller asks to turn one side of an option on: taken (and agreed with
// yes) when allowed, else refused once.
static void askedOn(TelnetOption& side, bool allowed, uint8_t yes, uint8_t no, uint8_t option,
                    std::string& answers) {
    if (side != TelnetOption::off) return;
    side = allowed ? TelnetOption::on : TelnetOption::refused;
    answer(answers, allowed ? yes : no, option);
}

// The caller asks to turn it off: an option in force is turned off and the
// change agreed; a refusal is forgotten, so the next request is a new one.
static void askedOff(TelnetOption& side, uint8_t no, uint8_t option, std::string& answers) {
    if (side == TelnetOption::on) answer(answers, no, option);
    side = TelnetOption::off;
}

static void negotiate(TelnetState& state, uint8_t verb, uint8_t option, std::string& answers) {
    switch (verb) {
    case telnetDo:
        askedOn(state.doorSide[option], doorTakes(option), telnetWill, telnetWont, option, answers);
        break;
    case telnetDont:
        askedOff(state.doorSide[option], telnetWont, option, answers);
        break;
    case telnetWill:
        askedOn(state.callerSide[option], callerMay(option), telnetDo, telnetDont, option, answers);
        break;
    default:  // WONT
        askedOff(state.callerSide[option], telnetDont, option, answers);
        break;
    }
}

int telnetDecode(TelnetState& state, const uint8_t* bytes, int count, uint8_t* data, std::string& answers) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        if (state.noTelnet) {
            data[kept++] = byte;
            continue;
        }
        switch (state.phase) {
        case TelnetPhase::data:
            if (byte == telnetIac) {
                state.phase = TelnetPhase::command;
            } else {
                data[kept++] = byte;
            }
            break;
        case TelnetPhase::command:
            state.phase = TelnetPhase::data;
            if (byte == telnetIac) {
                data[kept++] = byte;
            } else if (byte < telnetSe) {
                // No telnet command starts so: the 255 was the caller's.
                state.noTelnet = true;
                data[kept++] = telnetIac;
                data[kept++] = byte;
            } else if (byte == telnetSb) {
                state.phase = TelnetPhase::subnegotiation;
            } else if (byte >= telnetWill) {
                state.verb = byte;
                state.phase = TelnetPhase::option;
            }
            // Otherwise a two-byte command (NOP, GA, AYT, BRK, a stray
            // SE...): nothing the door acts on.
            break;
        case TelnetPhase::option:
            negotiate(state, state.verb, byte, answers);
            state.phase = TelnetPhase::data;
            break;
        case TelnetPhase::subnegotiation:
            if (byte == telnetIac) state.phase = TelnetPhase::subnegotiationCommand;
            break;
        case TelnetPhase::subnegotiationCommand:
            // IAC SE ends it; IAC IAC is a 255 within it; the door uses no
            // subnegotiation, so its contents are dropped.
            state.phase = byte == telnetSe ? TelnetPhase::data : TelnetPhase::subnegotiation;
            break;
        }
    }
    return kept;
}

int telnetEscape(const TelnetState& state, const uint8_t* bytes, int count, uint8_t* out) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        out[written++] = bytes[i];
        if (bytes[i] == telnetIac && !state.noTelnet) out[written++] = telnetIac;
    }
    return written;
}
