/*
 * Packs a run into the fragment of an address and unpacks it again. Going out, touches become
 * InputEvents, encodeEvents writes them as bytes, and replayFragment deflates and
 * base64url-encodes those behind the text settingsFields makes. Coming in, linkArgument finds the
 * text, and readReplayLink splits it into fields, checks the version, has readSettings check the
 * values, then inflates and decodes the input. The writing and reading halves mirror one another,
 * so a change to a field or a byte has to be made in both. No state is kept between calls.
 */
#include "app/ReplayLink.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Options.h"
#include "host/Version.h"
#include "host/common/Deflate.h"
#include "records/Online.h"

namespace app {

namespace {

// Ends in '-' and '_' where plain base64 has '+' and '/', so a packed value needs no %XX escapes
// in an address.
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// %XX escapes in a fragment's value ('+' stays a '+').
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Two characters must follow the '%'; a value cut to "%4" keeps its '%' as plain text.
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
            // Both digits have to be read: "%2F" gives 47, a '/', while "%2g" stops after one
            // digit and is copied as it stands.
            if (r.ec == std::errc() && r.ptr == s.data() + i + 3) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Takes a whole string of decimal digits: an empty string, a sign, trailing text or a number past
// 64 bits gives false. "12x" may still leave 12 in v, so v counts only when the result is true.
bool toU64(const std::string& s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

constexpr size_t kMaxScript = 16u << 20;  // the earlier form's script text
constexpr size_t kMaxEvents = 2u << 20;
constexpr size_t kMaxRecords = 1u << 20;  // the saved data is a few kilobytes
// The first byte of the packed events; decodeEvents refuses any other value, so a change of the
// layout below needs a new number here.
constexpr unsigned char kEventsFormat = 1;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

// Only the shortest form reads, so one run has one encoding.
bool getVarint(const std::string& in, size_t& pos, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) return false;
        auto b = static_cast<unsigned char>(in[pos++]);
        // Nine bytes fill 63 bits, so a tenth has room for one bit.
        if (shift == 63 && b > 1) return false;  // past 64 bits
        v |= uint64_t(b & 0x7f) << shift;
        // A closing zero byte adds nothing: 0x80 0x00 would be a second spelling of 0 and is
        // refused, while a lone 0x00 is the proper one.
        if (!(b & 0x80)) return b != 0 || shift == 0;
    }
    return false;
}

// Folds the sign into the lowest bit, so small steps either way stay short as varints: 0, -1, 1,
// -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
// Undoes zigzag: 3 is 1 with the low bit set, and 1 ^ -1 gives -2.
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// A float's bits as a number that grows with the float, so near values are
// near numbers (and -0 stays apart from +0).
int64_t orderedBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // Negative floats have bits that grow with their magnitude, so they are counted downwards from
    // -1: +0 is 0, -0 is -1, 1.0f is 1065353216 and -1.0f is -1065353217.
    return (u & 0x80000000u) ? -int64_t(u & 0x7fffffffu) - 1 : int64_t(u);
}

bool fromOrderedBits(int64_t n, float& f) {
    // The 2^32 patterns of a float fill exactly this range. Infinities and NaNs lie inside it, so
    // decodeEvents tests for them separately.
    if (n < -int64_t(0x80000000LL) || n > int64_t(0x7fffffffLL)) return false;
    uint32_t u = n < 0 ? 0x80000000u | uint32_t(-(n + 1)) : uint32_t(n);
    std::memcpy(&f, &u, 4);
    return true;
}

}  // namespace

std::string base64url(const std::string& in) {
    std::string out;
    out.reserve(in.size() * 4 / 3 + 4);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // Older bits fall off the top of acc, which does no harm: fewer than six are pending when
        // a byte comes in, and the mask picks out the wanted ones.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kB64[(acc >> bits) & 63];
        }
    }
    // The last two or four bits are padded with zeros on the right and no '=' is written: the byte
    // 0x41 gives "QQ", from 010000 and then 01 followed by 0000.
    if (bits > 0) out += kB64[(acc << (6 - bits)) & 63];
    return out;
}

// Reads the plain base64 alphabet as well as the address one. Reading ends at the first '=', so
// what follows it is not looked at.
std::optional<std::string> unbase64url(const std::string& in) {
    std::string out;
    out.reserve(in.size() * 3 / 4 + 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-' || c == '+')
            v = 62;
        else if (c == '_' || c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // Bits still waiting when the text ends are less than a byte, the padding base64url added,
        // and are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
    }
    return out;
}

// ---- events ------------------------------------------------------------------------

std::string encodeEvents(const std::vector<InputEvent>& events) {
    std::string out(1, char(kEventsFormat));
    putVarint(out, events.size());  // a cut shows as fewer events than said
    uint64_t lastFrame = 0;
    // The last position by finger, so two fingers moving by turns still give small differences. A
    // finger must be 0 to 15 here, as appendTouchEvents sees to.
    int64_t last[16][2] = {};
    for (const InputEvent& e : events) {
        // Frames must not go backwards: the difference is unsigned and would wrap to a huge
        // number, which decodeEvents refuses.
        putVarint(out, e.frame - lastFrame);
        lastFrame = e.frame;
        // The kind takes the two low bits and the finger the next four: finger 3 adds 12 to the
        // kind.
        out += char(int(e.kind) | (e.finger << 2));
        int64_t x = orderedBits(e.x), y = orderedBits(e.y);
        putVarint(out, zigzag(x - last[e.finger][0]));
        putVarint(out, zigzag(y - last[e.finger][1]));
        last[e.finger][0] = x;
        last[e.finger][1] = y;
    }
    return out;
}

std::optional<std::vector<InputEvent>> decodeEvents(const std::string& in) {
    if (in.empty() || static_cast<unsigned char>(in[0]) != kEventsFormat) return std::nullopt;
    std::vector<InputEvent> out;
    size_t pos = 1;
    uint64_t count = 0;
    // Each event takes four bytes at least: a count beyond them is a lie.
    if (!getVarint(in, pos, count) || count > kMaxEvents || count > (in.size() - pos) / 4) return std::nullopt;
    // The count is bounded by the bytes present, so a short damaged input cannot ask for a large
    // reservation.
    out.reserve(size_t(count));
    uint64_t frame = 0;
    // Starts at zero and is updated at the same point as in encodeEvents; the differences add up
    // only while both sides do this alike.
    int64_t last[16][2] = {};
    while (out.size() < count) {
        uint64_t delta, dx, dy;
        if (!getVarint(in, pos, delta) || pos >= in.size()) return std::nullopt;
        // Keeps the sum from wrapping and the frame below UINT64_MAX, so one more than it still
        // fits.
        if (delta > UINT64_MAX - frame - 1) return std::nullopt;
        frame += delta;
        auto kf = static_cast<unsigned char>(in[pos++]);
        InputEvent e;
        e.frame = frame;
        // Two bits hold four values and three are kinds, so the fourth is refused before the cast.
        if ((kf & 3) > 2) return std::nullopt;
        e.kind = InputEvent::Kind(kf & 3);
        e.finger = kf >> 2;
        // Six bits can say up to 63; this has to come before the finger indexes last.
        if (e.finger > 15) return std::nullopt;
        if (!getVarint(in, pos, dx) || !getVarint(in, pos, dy)) return std::nullopt;
        int64_t x = last[e.finger][0] + unzigzag(dx), y = last[e.finger][1] + unzigzag(dy);
        if (!fromOrderedBits(x, e.x) || !fromOrderedBits(y, e.y)) return std::nullopt;
        // What a script line may hold, so a link's input prints as a script that plays.
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || std::fabs(e.x) >= 1e6f || std::fabs(e.y) >= 1e6f)
            return std::nullopt;
        last[e.finger][0] = x;
        last[e.finger][1] = y;
        out.push_back(e);
    }
    // Bytes after the last event mean damage, or a second encoding of the same run.
    if (pos != in.size()) return std::nullopt;
    return out;
}

std::string scriptText(const std::vector<InputEvent>& events) {
    std::string out;
    char buf[96];
    for (const InputEvent& e : events) {
        const char* k = e.kind == InputEvent::Kind::Down ? "down" : e.kind == InputEvent::Kind::Move ? "move" : "up";
        // Nine significant digits are enough to bring any float back exactly.
        std::snprintf(buf, sizeof buf, "%llu %s %d %.9g %.9g\n", static_cast<unsigned long long>(e.frame), k,
                      e.finger, double(e.x), double(e.y));
        out += buf;
    }
    return out;
}

float logicalUnits(float v, float scale) {
    // Written as !(scale > 0) so that a NaN is caught along with zero and negative scales; v then
    // comes back as it is.
    if (!(scale > 0) || scale == 1) return v;
    float e = v / scale;
    // The division rounds, so the product can miss v. When it does not, this is the answer: 540 at
    // scale 1.5 gives 360, and 360 * 1.5 is 540.
    if (e * scale == v) return e;
    float up = e, down = e;
    // Tries the four nearest floats on either side, closest first. If none scales back to v the
    // plain quotient is returned, and the replayed pixel may differ in its last bits.
    for (int i = 0; i < 4; ++i) {
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
        if (up * scale == v) return up;
        if (down * scale == v) return down;
    }
    return e;
}

void appendTouchEvents(uint64_t frame, const std::vector<host::Touch>& touches, float sx, float sy,
                       std::vector<InputEvent>& out) {
    for (const auto& t : touches) {
        InputEvent e;
        switch (t.phase) {
            case host::TouchPhase::Began:
                e.kind = InputEvent::Kind::Down;
                break;
            case host::TouchPhase::Moved:
                e.kind = InputEvent::Kind::Move;
                break;
            case host::TouchPhase::Ended:
            // A cancelled touch is recorded as a lift, so the finger does not stay down in the
            // replay.
            case host::TouchPhase::Cancelled:
                e.kind = InputEvent::Kind::Up;
                break;
            case host::TouchPhase::Stationary:
                // Goes on to the next touch, not just out of the switch: a resting finger adds no
                // event.
                continue;
        }
        // Matches the sixteen fingers encodeEvents has room for; others are left out of the
        // recording.
        if (t.fingerId < 0 || t.fingerId > 15) continue;
        e.frame = frame;
        e.finger = t.fingerId;
        e.x = logicalUnits(t.x, sx);
        e.y = logicalUnits(t.y, sy);
        out.push_back(e);
    }
}

// ---- fields ------------------------------------------------------------------------

std::string settingsFields(const RunSettings& s) {
    // An empty version stands for this build's own, which readSettings will demand.
    std::string f = "v=" + online::urlPart(s.version.empty() ? std::string(JOVARIN_VERSION) : s.version);
    f += "&a=" + online::urlPart(s.assets);
    f += "&seed=" + std::to_string(s.seed);
    f += "&scr=" + std::to_string(s.screenW) + "x" + std::to_string(s.screenH);
    f += "&lay=" + online::urlPart(s.layout);
    f += "&lang=" + online::urlPart(s.lang);
    f += std::string("&pad=") + (s.relativePad ? "1" : "0");
    f += "&ads=" + online::urlPart(s.ads);
    f += std::string("&aw=") + (s.allWeapons ? "1" : "0");
    f += "&st=" + std::to_string(s.startStage);
    // From here to onl= a field is left out when it has nothing to say, and readSettings does not
    // require it. For maps= that is the one way to say none, as an empty value is refused there.
    if (!s.difficulty.empty()) f += "&dif=" + online::urlPart(s.difficulty);
    if (!s.bot.empty()) f += "&bot=" + online::urlPart(s.bot);
    if (!s.maps.empty()) f += "&maps=" + online::urlPart(s.maps);
    if (s.frames > 0) f += "&fr=" + std::to_string(s.frames);
    if (s.online) f += "&onl=1";
    f += "&rec=" + base64url(host::deflateRaw(s.records));
    return f;
}

std::string replayFragment(const RunSettings& s, const std::vector<InputEvent>& events) {
    // The input goes last, so a link cut short loses events before settings, and the count in the
    // packed events shows the loss.
    return "#" + settingsFields(s) + "&in=" + base64url(host::deflateRaw(encodeEvents(events)));
}

std::string replayFragment(uint64_t seed, const std::string& script) {
    // Named input= rather than in=, which is how readReplayLink tells the two forms apart.
    return std::string("#v=") + JOVARIN_VERSION + "&seed=" + std::to_string(seed) +
           "&input=" + base64url(host::deflateRaw(script));
}

namespace {

struct Fields {
    std::vector<std::pair<std::string, std::string>> all;
    // The pointer goes into this object, so it holds while the Fields lives and all is not
    // changed.
    const std::string* get(const char* key) const {
        for (const auto& [k, v] : all)
            if (k == key) return &v;
        return nullptr;
    }
};

Fields splitFields(const std::string& frag) {
    Fields f;
    size_t pos = 0;
    // The <= lets the loop handle an empty last part; pos then becomes size + 1 and ends it.
    while (pos <= frag.size()) {
        size_t amp = frag.find('&', pos);
        if (amp == std::string::npos) amp = frag.size();
        std::string part = frag.substr(pos, amp - pos);
        // Splits at the first '=', so a value may hold more of them. A part without one, such as
        // the empty middle of "a=1&&b=2", is skipped.
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string key = part.substr(0, eq);
            // When a key comes twice the first value counts.
            bool seen = false;
            for (const auto& kv : f.all) seen = seen || kv.first == key;
            // The packed values hold no escapes and are kept raw; a '%' in one later fails in
            // unbase64url.
            if (!seen) f.all.emplace_back(key, key == "in" || key == "input" || key == "rec"
                                                   ? part.substr(eq + 1)
                                                   : unescape(part.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return f;
}

// A value of a link as a message may show it: printable, and short.
std::string shown(const std::string& v) {
    std::string out;
    // Control and non-ASCII bytes become '?', so a link cannot send escape codes to the terminal
    // through a message.
    for (unsigned char c : v.substr(0, 40)) out += c >= 0x20 && c < 0x7f ? char(c) : '?';
    return v.size() > 40 ? out + "..." : out;
}

std::string versionMismatch(const std::string& theirs) {
    return "this replay was recorded by version " + shown(theirs) + " of the game and this is version " +
           JOVARIN_VERSION + ": it would play a different run";
}

// Fills s as it goes, so on false it may be partly written and should not be used. The caller must
// pass error empty.
bool readSettings(const Fields& f, RunSettings& s, std::string& error) {
    auto need = [&](const char* key) -> const std::string* {
        const std::string* v = f.get(key);
        // Keeps the first missing field's name, though the lookups go on for the rest.
        if (!v && error.empty()) error = std::string("the run's description lacks its ") + key + "= field";
        return v;
    };
    const std::string *v = need("v"), *a = need("a"), *seed = need("seed"), *scr = need("scr"),
                      *lay = need("lay"), *lang = need("lang"), *pad = need("pad"), *ads = need("ads"),
                      *aw = need("aw"), *st = need("st"), *rec = need("rec");
    // Past this test none of the pointers above is null, which the code below relies on.
    if (!error.empty()) return false;
    s.version = *v;
    if (s.version != JOVARIN_VERSION) {
        error = versionMismatch(s.version);
        return false;
    }
    s.assets = *a;
    // An empty value passes; whether the hash fits the assets at hand is for applyDescription to
    // say.
    if (s.assets.size() > 64 || s.assets.find_first_not_of("0123456789abcdef") != std::string::npos) {
        error = "the run's description has a bad a= field";
        return false;
    }
    auto bad = [&](const std::string& key) {
        error = "the run's description has a bad " + key + "= field";
        return false;
    };
    if (!toU64(*seed, s.seed)) return bad("seed");
    uint64_t w = 0, h = 0, n = 0;
    size_t x = scr->find('x');
    // A second 'x', as in "360x640x2", fails in toU64. The range is tested while the numbers are
    // still 64 bits wide, before the casts to int.
    if (x == std::string::npos || !toU64(scr->substr(0, x), w) || !toU64(scr->substr(x + 1), h) || w < 16 ||
        h < 16 || w > 16384 || h > 16384)
        return bad("scr");
    s.screenW = int(w);
    s.screenH = int(h);
    if (!layoutFromName(*lay)) return bad("lay");
    s.layout = *lay;
    if (lang->size() != 1 || std::string(kLanguageCodes).find((*lang)[0]) == std::string::npos) return bad("lang");
    s.lang = *lang;
    if (*pad != "0" && *pad != "1") return bad("pad");
    s.relativePad = *pad == "1";
    if (!host::adsModeFromName(*ads)) return bad("ads");
    s.ads = *ads;
    if (*aw != "0" && *aw != "1") return bad("aw");
    s.allWeapons = *aw == "1";
    // 0 is the title, so 1 to 49 are the stages a link may start in.
    if (!toU64(*st, n) || n > 49) return bad("st");
    s.startStage = int(n);
    if (const std::string* d = f.get("dif")) {
        if (!isDifficultyName(*d)) return bad("dif");
        s.difficulty = *d;
    }
    if (const std::string* b = f.get("bot")) {
        if (!isBotMode(*b)) return bad("bot");
        s.bot = *b;
    }
    if (const std::string* m = f.get("maps")) {
        if (m->empty() || m->size() > 64 || m->find_first_not_of("0123456789abcdef") != std::string::npos)
            return bad("maps");
        s.maps = *m;
    }
    if (const std::string* fr = f.get("fr"))
        if (!toU64(*fr, s.frames)) return bad("fr");
    if (const std::string* onl = f.get("onl")) {
        if (*onl != "0" && *onl != "1") return bad("onl");
        s.online = *onl == "1";
    }
    auto packed = unbase64url(*rec);
    bool tooLarge = false;
    // A bad character and a failed inflation both leave records null; tooLarge then picks the
    // message.
    auto records = packed ? host::inflateRaw(*packed, kMaxRecords, tooLarge) : std::nullopt;
    if (!records) {
        error = tooLarge ? "the run's saved records are too large" : "the run's saved records are damaged";
        return false;
    }
    s.records = std::move(*records);
    return true;
}

}  // namespace

bool readSettingsFields(const std::string& fields, RunSettings& s, std::string& error) {
    // Needed, not just tidy: readSettings takes a non-empty error to mean that a field is missing.
    error.clear();
    return readSettings(splitFields(fields), s, error);
}

std::optional<ReplayLink> readReplayLink(const std::string& link, std::string& error) {
    error.clear();
    if (link.size() > kMaxLinkBytes) {
        error = "the replay link is too large (" + std::to_string(link.size() >> 20) + " MB; at most " +
                std::to_string(kMaxLinkBytes >> 20) + " MB)";
        return std::nullopt;
    }
    if (link.find('\0') != std::string::npos) {
        error = "not a replay link: it holds a NUL byte";
        return std::nullopt;
    }
    size_t hash = link.find('#');
    // Without a '#' the whole text is taken as the fragment, so a bare "v=..." reads too.
    std::string frag = hash == std::string::npos ? link : link.substr(hash + 1);
    while (!frag.empty() && std::isspace(static_cast<unsigned char>(frag.back()))) frag.pop_back();
    Fields f = splitFields(frag);
    ReplayLink r;
    const std::string* v = f.get("v");
    const std::string* in = f.get("in");
    const std::string* input = f.get("input");
    if (!v || (!in && !input)) {
        error = "not a replay link: it needs v=, seed= and in= after the '#'";
        return std::nullopt;
    }
    r.version = *v;
    // Comes before readSettings, so a link from a version with other fields is told about its
    // version, not about a field it lacks.
    if (r.version != JOVARIN_VERSION) {
        error = versionMismatch(r.version);
        return std::nullopt;
    }
    // A link that carries both in= and input= is read as the described form.
    if (in) {
        if (!readSettings(f, r.settings, error)) return std::nullopt;
        r.described = true;
        r.seed = r.settings.seed;
        auto packed = unbase64url(*in);
        bool tooLarge = false;
        // Each step passes a null on to the next, so one test of events below covers them all.
        auto bytes = packed ? host::inflateRaw(*packed, kMaxInflated, tooLarge) : std::nullopt;
        auto events = bytes ? decodeEvents(*bytes) : std::nullopt;
        if (!events) {
            error = tooLarge ? "the replay link's input is too large (a run's input inflates to at most " +
                                   std::to_string(kMaxInflated >> 20) + " MB)"
                             : "the replay link's input is damaged (cut short or mistyped?)";
            return std::nullopt;
        }
        r.events = std::move(*events);
        r.script = scriptText(r.events);
        return r;
    }
    // This form has no settings: described stays false and r.settings keeps its defaults, which
    // callers should not apply.
    const std::string* seed = f.get("seed");
    if (!seed || !toU64(*seed, r.seed)) {
        error = "not a replay link: it needs v=, seed= and input= after the '#'";
        return std::nullopt;
    }
    auto packed = unbase64url(*input);
    auto script = packed ? host::inflateRaw(*packed, kMaxScript) : std::nullopt;
    if (!script) {
        error = "the replay link's input is damaged (cut short or mistyped?)";
        return std::nullopt;
    }
    ScriptError err;
    auto events = parseScript(*script, err);
    if (!events) {
        error = "the replay link's input, line " + std::to_string(err.line) + ": " + err.message;
        return std::nullopt;
    }
    r.events = std::move(*events);
    // The text is kept as the link carried it, whereas the described form above prints it anew
    // from the events.
    r.script = std::move(*script);
    return r;
}

bool readUpTo(std::istream& in, size_t limit, std::string& text) {
    std::vector<char> chunk(1 << 16);  // on the heap: the browser's stack is small
    char* buf = chunk.data();
    // The last block is short and makes read() fail, so gcount() has to be asked as well. For
    // 100000 bytes the reads bring 65536, then 34464 with a failure, then 0, which ends the loop.
    while (in.read(buf, std::streamsize(chunk.size())) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Tested after the append, so text can pass limit by up to one chunk; exactly limit bytes
        // still succeed.
        if (text.size() > limit) return false;
    }
    return true;
}

std::optional<std::string> linkArgument(const std::string& arg, std::string& error) {
    // An address or a fragment names itself; anything else is a file holding one.
    if (arg.find('#') != std::string::npos || arg.rfind("v=", 0) == 0) return arg;
    std::error_code ec;
    // Asked first because on some systems a folder opens like a file and fails only when read.
    if (std::filesystem::is_directory(arg, ec)) {
        error = arg + ": is a folder, not a replay link";
        return std::nullopt;
    }
    std::ifstream file(arg, std::ios::binary);
    if (!file) {
        error = arg + ": neither a replay link nor a file holding one (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // Read with a bound: /dev/zero or a huge file must not fill the memory.
    std::string text;
    if (!readUpTo(file, kMaxLinkBytes, text)) {
        error = arg + ": the replay link is too large (more than " + std::to_string(kMaxLinkBytes >> 20) + " MB)";
        return std::nullopt;
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::optional<uint64_t> notedSeed(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        // Script lines proper are passed over; a seed is noted in a comment.
        if (line.empty() || line[0] != '#') continue;
        size_t p = line.find("--seed ");
        if (p == std::string::npos) continue;
        std::string digits = line.substr(p + 7);
        uint64_t v = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // Text may follow the digits: "--seed 42 --script FILE" gives 42. A comment without a
        // readable number is passed over, and the first that has one wins.
        if (r.ec == std::errc() && r.ptr != digits.data()) return v;
    }
    return std::nullopt;
}

}  // namespace app
