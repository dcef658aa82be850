/*
 * Writes league packets as text, reads them back, and makes and recognises their file names. The
 * parser reads the header in fixed order, then hands each further line to the reader for its key,
 * until a signature line ends the text. All readers share one Reader, which holds the position,
 * the line number and the result; the first failure is recorded there and ends the parse. Writer
 * and parser must change together, since the parser expects the writer's header order and
 * separators.
 */
#include "codec/leaguePacket.h"

#include "codec/outsideText.h"

static const char* const formatLine = "clayvorantis-league: 1";
static const size_t lineMaxBytes = 512;

// Lower case letters are refused, so a caller must upper-case a tag before asking.
bool leagueTagValid(const std::string& tag) {
    if (tag.empty() || tag.size() > leagueTagMax) return false;
    for (char ch : tag) {
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    }
    return true;
}

std::string leagueHex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

static int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool leagueUnhex(const std::string& text, uint8_t* bytes, size_t size) {
    // The length check keeps both digit reads below within text. A bad digit further on returns
    // false with the earlier bytes already written, so the output counts only on true.
    if (text.size() != size * 2) return false;
    for (size_t i = 0; i < size; ++i) {
        int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// Names travel without "|", the field separator; the door's cleaner has
// already taken every control byte out.
static std::string fieldText(const std::string& text, size_t width) {
    // Cleaning comes first, then a one-for-one swap that leaves the length as it was. A bar left
    // in a name would give splitBars one part too many, and the line would be refused.
    std::string out = outsideTextClean(text, width);
    for (char& ch : out) {
        if (ch == '|') ch = '!';
    }
    return out;
}

static std::string boardLine(const LeagueSnapshot& s) {
    return "board: " + ftnAddressText(s.board) + " " + std::to_string(s.sequence) + " " + s.time + "|" +
           fieldText(s.boardName, leagueBoardNameWidth) + "\n";
}

// Stops short of the signature, so that the same bytes can be signed and then followed by
// leagueSignatureLine. Any change to the spacing or order here changes what is signed and must be
// matched in readHeader and the line readers.
std::string leaguePacketText(const LeaguePacket& p) {
    std::string out = std::string(formatLine) + "\n";
    out += std::string("kind: ") + (p.kind == leagueKindLeague ? "league" : "snapshot") + "\n";
    out += "league: " + p.league + "\n";
    out += "from: " + ftnAddressText(p.from) + "\n";
    out += "sequence: " + std::to_string(p.sequence) + "\n";
    out += "time: " + p.time + "\n";
    for (const LeagueMember& m : p.members) {
        out += "member: " + ftnAddressText(m.address) + " " + leagueHex(m.key.data(), m.key.size()) + "|" +
               fieldText(m.boardName, leagueBoardNameWidth) + "\n";
    }
    for (const LeagueSnapshot& s : p.boards) {
        out += boardLine(s);
        for (const LeaguePlayer& player : s.players) {
            out += "player: " + std::to_string(player.score) + "|" + fieldText(player.name, leagueNameWidth) + "|" +
                   fieldText(player.title, leagueTitleWidth) + "\n";
        }
    }
    return out;
}

std::string leagueSignatureLine(const LeagueSignature& signature) {
    return "signature: " + leagueHex(signature.data(), signature.size()) + "\n";
}

std::string leagueFaultText(const LeagueParsed& parsed) {
    switch (parsed.fault) {
    case leagueFaultNone:
        return "good";
    case leagueFaultTooBig:
        // No line is given, because nothing has been read at this point.
        return "too big: " + parsed.problem;
    case leagueFaultTorn:
        return "torn at line " + std::to_string(parsed.line) + ": " + parsed.problem;
    case leagueFaultBadField:
        return "bad field at line " + std::to_string(parsed.line) + ": " + parsed.problem;
    }
    return "unknown";
}

// Up to 18 decimal digits, no sign.
static bool unsignedValue(const std::string& text, uint64_t& out) {
    // Eighteen nines fit in 64 bits, so the sum below cannot overflow.
    if (text.empty() || text.size() > 18) return false;
    uint64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + static_cast<uint64_t>(ch - '0');
    }
    out = value;
    return true;
}

static bool scoreValue(const std::string& text, int32_t& out) {
    bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    // The limit is the same for both signs, so the negation cannot overflow; -2147483648 is
    // refused. A lone "-" leaves an empty string, which unsignedValue refuses.
    if (!unsignedValue(negative ? text.substr(1) : text, magnitude) || magnitude > 2147483647u) return false;
    out = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    return true;
}

// "YYYY-MM-DD HH:MM:SS", digits where digits go.
static bool timeValid(const std::string& text) {
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    // sizeof counts the closing NUL, so the length wanted is 19.
    if (text.size() != sizeof shape - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

// Gives at least one part, even for empty text, so callers may use parts[0] before they check the
// count. Empty fields are kept: "5||x" gives "5", "" and "x".
static std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

namespace {
// The state of one parse: at is the offset of the next unread byte, and line the number of the
// line last asked for. Both bytes and out are references, so they must outlive the Reader.
struct Reader {
    const std::string& bytes;
    size_t at = 0;
    int line = 0;
    LeagueParsed& out;
};
}  // namespace

// Returns false so that a reader can record a fault and stop in one statement. Callers must pass
// that false on, or a later fault would overwrite the first.
static bool fail(Reader& r, LeagueFault fault, const std::string& problem) {
    r.out.fault = fault;
    r.out.line = r.line;
    r.out.problem = problem;
    return false;
}

// The next line without its LF; a line without one, or too long, is torn.
static bool nextLine(Reader& r, std::string& line) {
    // Counted before the search, so a fault names the line that could not be read.
    ++r.line;
    size_t end = r.bytes.find('\n', r.at);
    if (end == std::string::npos) return fail(r, leagueFaultTorn, "the line has no end");
    // The limit leaves out the LF. A longer line is reported as a bad field, a missing LF as torn.
    if (end - r.at > lineMaxBytes) return fail(r, leagueFaultBadField, "the line is too long");
    line = r.bytes.substr(r.at, end - r.at);
    r.at = end + 1;
    return true;
}

static bool keyed(Reader& r, const std::string& line, const char* key, std::string& value) {
    std::string prefix = std::string(key) + ": ";
    // A line shorter than the prefix compares as unequal, so it fails here and the substr below
    // stays in range.
    if (line.compare(0, prefix.size(), prefix) != 0) return fail(r, leagueFaultBadField, std::string("expected ") + key);
    value = line.substr(prefix.size());
    return true;
}

static bool headerLine(Reader& r, const char* key, std::string& value) {
    std::string line;
    return nextLine(r, line) && keyed(r, line, key, value);
}

// Each header line must stand in its place: a missing or swapped one fails with the key that was
// expected there.
static bool readHeader(Reader& r, LeaguePacket& p) {
    std::string line, value;
    if (!nextLine(r, line)) return false;
    if (line != formatLine) return fail(r, leagueFaultTorn, "not a league packet");
    if (!headerLine(r, "kind", value)) return false;
    if (value == "league") {
        p.kind = leagueKindLeague;
    } else if (value == "snapshot") {
        p.kind = leagueKindSnapshot;
    } else {
        return fail(r, leagueFaultBadField, "unknown kind");
    }
    if (!headerLine(r, "league", p.league)) return false;
    if (!leagueTagValid(p.league)) return fail(r, leagueFaultBadField, "bad league name");
    if (!headerLine(r, "from", value)) return false;
    // ftnAddressParse accepts a domain and drops it, so the "@" has to be refused separately.
    if (!ftnAddressParse(value, p.from) || value.find('@') != std::string::npos) {
        return fail(r, leagueFaultBadField, "bad address");
    }
    if (!headerLine(r, "sequence", value)) return false;
    if (!unsignedValue(value, p.sequence)) return fail(r, leagueFaultBadField, "bad sequence");
    if (!headerLine(r, "time", p.time)) return false;
    if (!timeValid(p.time)) return fail(r, leagueFaultBadField, "bad time");
    return true;
}

static bool memberLine(Reader& r, const std::string& value, LeaguePacket& p) {
    if (p.kind != leagueKindLeague) return fail(r, leagueFaultBadField, "a snapshot has no roster");
    if (!p.boards.empty()) return fail(r, leagueFaultBadField, "the roster comes before the boards");
    if (p.members.size() >= leagueMembersMax) return fail(r, leagueFaultBadField, "too many members");
    std::vector<std::string> parts = splitBars(value);
    size_t space = parts[0].find(' ');
    LeagueMember m;
    // The checks run left to right: the space must be known to exist before the text is cut at it
    // into address and key.
    if (parts.size() != 2 || space == std::string::npos || !ftnAddressParse(parts[0].substr(0, space), m.address) ||
        parts[0].find('@') != std::string::npos ||
        !leagueUnhex(parts[0].substr(space + 1), m.key.data(), m.key.size())) {
        return fail(r, leagueFaultBadField, "bad member");
    }
    m.boardName = outsideTextClean(parts[1], leagueBoardNameWidth);
    // Compares with each member read so far, a cost that leagueMembersMax bounds.
    for (const LeagueMember& other : p.members) {
        if (other.address == m.address) return fail(r, leagueFaultBadField, "a member twice");
    }
    p.members.push_back(m);
    return true;
}

static bool boardLineRead(Reader& r, const std::string& value, LeaguePacket& p) {
    if (p.kind == leagueKindSnapshot && !p.boards.empty()) return fail(r, leagueFaultBadField, "a second board");
    if (p.boards.size() >= leagueMembersMax) return fail(r, leagueFaultBadField, "too many boards");
    std::vector<std::string> parts = splitBars(value);
    LeagueSnapshot s;
    // address, sequence, date and time, then the name
    std::string fields = parts[0];
    size_t first = fields.find(' ');
    // Only the first two spaces separate fields, as the time holds one itself. In "21:1/100 17
    // 2027-01-04 02:40:00" first is 8 and second 11, so the sequence is the 2 characters from 9
    // and the time starts at 12. If first is npos, second is too, and one test covers both.
    size_t second = first == std::string::npos ? first : fields.find(' ', first + 1);
    if (parts.size() != 2 || second == std::string::npos ||
        !ftnAddressParse(fields.substr(0, first), s.board) || fields.find('@') != std::string::npos ||
        !unsignedValue(fields.substr(first + 1, second - first - 1), s.sequence) ||
        !timeValid(fields.substr(second + 1))) {
        return fail(r, leagueFaultBadField, "bad board");
    }
    s.time = fields.substr(second + 1);
    s.boardName = outsideTextClean(parts[1], leagueBoardNameWidth);
    // The header and the board line both carry the address and sequence, and in a snapshot they
    // must agree.
    if (p.kind == leagueKindSnapshot && (!(s.board == p.from) || s.sequence != p.sequence)) {
        return fail(r, leagueFaultBadField, "a snapshot's board is its sender's");
    }
    for (const LeagueSnapshot& other : p.boards) {
        if (other.board == s.board) return fail(r, leagueFaultBadField, "a board twice");
    }
    p.boards.push_back(s);
    return true;
}

static bool playerLine(Reader& r, const std::string& value, LeaguePacket& p) {
    if (p.boards.empty()) return fail(r, leagueFaultBadField, "a player before any board");
    // A player line names no board; it belongs to the board line last read.
    LeagueSnapshot& s = p.boards.back();
    if (s.players.size() >= leaguePlayersMax) return fail(r, leagueFaultBadField, "too many players");
    std::vector<std::string> parts = splitBars(value);
    LeaguePlayer player;
    if (parts.size() != 3 || !scoreValue(parts[0], player.score)) return fail(r, leagueFaultBadField, "bad player");
    player.name = outsideTextClean(parts[1], leagueNameWidth);
    player.title = outsideTextClean(parts[2], leagueTitleWidth);
    // Tested after cleaning, so a name that cleans away to nothing is refused too. An empty title
    // is allowed.
    if (player.name.empty()) return fail(r, leagueFaultBadField, "a player without a name");
    s.players.push_back(player);
    return true;
}

LeagueParsed leaguePacketParse(const std::string& bytes, size_t maxBytes) {
    LeagueParsed parsed;
    if (bytes.size() > maxBytes) {
        parsed.fault = leagueFaultTooBig;
        parsed.problem = std::to_string(bytes.size()) + " bytes, at most " + std::to_string(maxBytes);
        return parsed;
    }
    Reader r{bytes, 0, 0, parsed};
    LeaguePacket& p = parsed.packet;
    if (!readHeader(r, p)) return parsed;
    std::string line;
    while (true) {
        // Taken before the line is read: if it proves to be the signature, this offset is the
        // length of the text above it.
        size_t lineStart = r.at;
        if (r.at >= bytes.size()) {
            // Counts the absent line, so the fault points just past the last one.
            ++r.line;
            fail(r, leagueFaultTorn, "no signature");
            return parsed;
        }
        if (!nextLine(r, line)) return parsed;
        size_t colon = line.find(": ");
        // A line without ": " becomes a key with an empty value. A bare "signature" thus fails as
        // a bad signature, and other text as an unknown line.
        std::string key = colon == std::string::npos ? line : line.substr(0, colon);
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
        if (key == "signature") {
            if (!leagueUnhex(value, parsed.signature.data(), parsed.signature.size())) {
                fail(r, leagueFaultBadField, "bad signature");
                return parsed;
            }
            if (r.at != bytes.size()) {
                ++r.line;
                fail(r, leagueFaultBadField, "bytes after the signature");
                return parsed;
            }
            // Only the end of the packet can show that no board line came.
            if (p.kind == leagueKindSnapshot && p.boards.empty()) {
                fail(r, leagueFaultBadField, "a snapshot without its board");
                return parsed;
            }
            // Set on success alone; after a fault it stays 0, while packet may hold the lines read
            // before it.
            parsed.signedBytes = lineStart;
            return parsed;
        }
        bool good = false;
        if (key == "member") {
            good = memberLine(r, value, p);
        } else if (key == "board") {
            good = boardLineRead(r, value, p);
        } else if (key == "player") {
            good = playerLine(r, value, p);
        } else {
            good = fail(r, leagueFaultBadField, "unknown line");
        }
        if (!good) return parsed;
    }
}

static std::string lowerCase(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return out;
}

// The point is written even when it is 0, so the name has five numbers: ORION's snapshot 17 from
// 21:1/100 is "orion_s_21_1_100_0_17.clv".
std::string leagueFileName(const std::string& tag, LeagueKind kind, const FtnAddress& a, uint64_t sequence) {
    return lowerCase(tag) + (kind == leagueKindLeague ? "_l_" : "_s_") + std::to_string(a.zone) + "_" +
           std::to_string(a.net) + "_" + std::to_string(a.node) + "_" + std::to_string(a.point) + "_" +
           std::to_string(sequence) + ".clv";
}

bool leagueFileNameMatches(const std::string& tag, const std::string& name, LeagueKind& kind) {
    std::string lower = lowerCase(name);
    std::string prefix = lowerCase(tag) + "_";
    const std::string suffix = ".clv";
    if (tag.empty() || lower.size() > 80 || lower.compare(0, prefix.size(), prefix) != 0) return false;
    // The 2 is the kind letter and its underscore. This minimum keeps the two reads after the
    // prefix in range and the length of middle from wrapping below zero; for
    // "orion_s_21_1_100_0_17.clv" that length is 25 - 6 - 2 - 4 = 13.
    if (lower.size() < prefix.size() + 2 + suffix.size() ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    char k = lower[prefix.size()];
    if ((k != 's' && k != 'l') || lower[prefix.size() + 1] != '_') return false;
    // five numbers between underscores
    std::string middle = lower.substr(prefix.size() + 2, lower.size() - prefix.size() - 2 - suffix.size());
    int numbers = 0;
    size_t digits = 0;
    // Runs one step past the end so that the last number is closed like the others. An empty
    // number, as in "21__100", fails on digits == 0. The form is checked, not the ranges of zone,
    // net, node or point.
    for (size_t i = 0; i <= middle.size(); ++i) {
        if (i == middle.size() || middle[i] == '_') {
            if (digits == 0 || digits > 18) return false;
            ++numbers;
            digits = 0;
        } else if (middle[i] >= '0' && middle[i] <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    if (numbers != 5) return false;
    // kind is written only for a matching name; otherwise the caller's value stays.
    kind = k == 'l' ? leagueKindLeague : leagueKindSnapshot;
    return true;
}
