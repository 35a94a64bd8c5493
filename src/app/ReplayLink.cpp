/*
 * Packs a run's seed and input script into a link fragment and reads such a fragment back. Writing
 * deflates the script and then encodes it as base64url; reading undoes the two steps in reverse,
 * after it has checked that the fields are there and that the version matches. notedSeed serves
 * scripts that are plain text instead, by finding the seed in their comment lines.
 */
#include "app/ReplayLink.h"

#include <charconv>
#include <sstream>

#include "host/Version.h"
#include "host/common/Deflate.h"

namespace app {

namespace {

// The index of a character is its 6-bit value. The last two, '-' and '_', need no escaping in a
// fragment, unlike the '+' and '/' of plain base64.
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64url(const std::string& in) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        acc = (acc << 8) | c;
        bits += 8;
        // Emits a character for each 6 bits gathered. Old bits shift out of the top of acc
        // harmlessly, since only the lowest few are still needed.
        while (bits >= 6) {
            bits -= 6;
            out += kB64[(acc >> bits) & 63];
        }
    }
    // Fills the last character up with zero bits and adds no '=' padding. The single byte 'M' (77)
    // gives 19, 'T', then its last two bits shifted to 16, 'Q', so "TQ".
    if (bits > 0) out += kB64[(acc << (6 - bits)) & 63];
    return out;
}

// Takes both base64 alphabets, stops at the first '=', and returns null on any other character.
// Bits left over at the end are dropped: "TQ" yields 77 from its first 8 bits, and the remaining 4
// are padding.
std::optional<std::string> unbase64url(const std::string& in) {
    std::string out;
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
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
    }
    return out;
}

// %XX escapes in a fragment's value ('+' stays a '+').
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs two characters after the '%'. An escape that is cut short or isn't hexadecimal is
        // copied through unchanged.
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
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

constexpr size_t kMaxScript = 16u << 20;  // far beyond any run's input

}  // namespace

std::string replayFragment(uint64_t seed, const std::string& script) {
    return std::string("#v=") + JOVARIN_VERSION + "&seed=" + std::to_string(seed) +
           "&input=" + base64url(host::deflateRaw(script));
}

// Without a '#' the whole text is taken as the fragment. Fields may come in any order, unknown
// ones are skipped, and error is set only when null is returned.
std::optional<ReplayLink> readReplayLink(const std::string& link, std::string& error) {
    size_t hash = link.find('#');
    std::string frag = hash == std::string::npos ? link : link.substr(hash + 1);
    ReplayLink r;
    bool haveVersion = false, haveSeed = false, haveInput = false;
    std::string input;
    std::istringstream in(frag);
    for (std::string part; std::getline(in, part, '&');) {
        size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        std::string key = part.substr(0, eq), value = unescape(part.substr(eq + 1));
        if (key == "v") {
            r.version = value;
            haveVersion = true;
        } else if (key == "seed") {
            auto res = std::from_chars(value.data(), value.data() + value.size(), r.seed);
            haveSeed = res.ec == std::errc() && res.ptr == value.data() + value.size() && !value.empty();
        } else if (key == "input") {
            input = value;
            haveInput = true;
        }
    }
    if (!haveVersion || !haveSeed || !haveInput) {
        error = "not a replay link: it needs v=, seed= and input= after the '#'";
        return std::nullopt;
    }
    // Compared before the input is decoded, so a link from another version gets this message even
    // if its data could not be read.
    if (r.version != JOVARIN_VERSION) {
        error = "this replay was recorded by version " + r.version + " of the game and this is version " +
                JOVARIN_VERSION + ": it would play a different run";
        return std::nullopt;
    }
    auto packed = unbase64url(input);
    auto script = packed ? host::inflateRaw(*packed, kMaxScript) : std::nullopt;
    if (!script) {
        error = "the replay link's input is damaged (cut short or mistyped?)";
        return std::nullopt;
    }
    r.script = std::move(*script);
    return r;
}

// A line such as "# replay with: jovarin --headless --seed 7 --script FILE" yields 7, as the
// number ends at the first non-digit. A comment with no digits after the flag is passed over and
// the search goes on.
std::optional<uint64_t> notedSeed(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '#') continue;
        size_t p = line.find("--seed ");
        if (p == std::string::npos) continue;
        std::string digits = line.substr(p + 7);
        uint64_t v = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (r.ec == std::errc() && r.ptr != digits.data()) return v;
    }
    return std::nullopt;
}

}  // namespace app
