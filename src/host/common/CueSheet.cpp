/*
 * Turns the text of a cue sheet into a list of cues, checking it line by line and giving up at the
 * first line that does not fit. Lines split at white space, and the first word picks the kind:
 * header, bus, category, or else a cue. Bus gains pass through the category lines into the cues
 * once the last line is read, so a bus must stand before the categories that name it, while cues
 * and categories may come in either order.
 */
#include "host/common/CueSheet.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "host/common/FileAssets.h"

namespace host {

namespace {

// Takes plain digits alone, so signs fail. Nine digits at most keep strtol from overflowing even
// where long has 32 bits.
bool parseInt(const std::string& s, long lo, long hi, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// The whole string must be used up, so "0.5x" fails; the negated range test also turns away NaN,
// for which both comparisons are false.
bool parseGain(const std::string& s, float& out) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno || end != s.c_str() + s.size() || !(v >= 0 && v <= 1)) return false;
    out = static_cast<float>(v);
    return true;
}

bool validName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

bool parseCueSheet(const std::string& text, std::vector<CueSheetEntry>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = false;
    std::set<int> ids;
    std::set<std::string> names;
    std::map<std::string, float> buses;
    std::map<int, float> categoryGain;
    // Empties out as well, so a caller that gets false holds no half-read list.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        if (!header) {
            if (f.size() != 2 || f[0] != "cuesheet") return fail("expected \"cuesheet 2\"");
            if (f[1] != "2") return fail("unsupported cue sheet version " + f[1]);
            header = true;
            continue;
        }
        if (f[0] == "bus") {
            float gain = 0;
            if (f.size() != 3 || !validName(f[1])) return fail("expected \"bus NAME GAIN\"");
            if (!parseGain(f[2], gain)) return fail("bad bus gain \"" + f[2] + "\"");
            if (!buses.emplace(f[1], gain).second) return fail("bus " + f[1] + " given twice");
            continue;
        }
        if (f[0] == "category") {
            int index = 0;
            if (f.size() != 3 || !parseInt(f[1], 0, 6, index)) return fail("expected \"category 0..6 BUS\"");
            auto bus = buses.find(f[2]);
            if (bus == buses.end()) return fail("unknown bus \"" + f[2] + "\"");
            if (!categoryGain.emplace(index, bus->second).second)
                return fail("category " + f[1] + " given twice");
            continue;
        }
        if (f.size() != 7) return fail("expected 7 fields, found " + std::to_string(f.size()));
        CueSheetEntry e;
        if (!parseInt(f[0], 0, 1000000, e.info.id)) return fail("bad cue id \"" + f[0] + "\"");
        // Ids are compared as numbers, so 7 and 07 clash.
        if (!ids.insert(e.info.id).second) return fail("duplicate cue id " + f[0]);
        if (!validName(f[1])) return fail("bad cue name \"" + f[1] + "\"");
        if (!names.insert(f[1]).second) return fail("duplicate cue name " + f[1]);
        e.info.name = f[1];
        // A trailing comma has to be caught here: getline would read "2," as the single piece "2"
        // and the slip would pass.
        if (f[2].back() == ',' || f[2].find(",,") != std::string::npos || f[2][0] == ',')
            return fail("bad category list \"" + f[2] + "\"");
        std::istringstream cats(f[2]);
        for (std::string c; std::getline(cats, c, ',');) {
            int v = 0;
            if (!parseInt(c, 0, 6, v)) return fail("bad category list \"" + f[2] + "\"");
            e.categories.push_back(v);
        }
        if (e.categories.empty()) return fail("no category");
        // For "2,0" the categories are 2 and 0, and 2 picks the bus.
        e.info.category = e.categories.front();
        if (f[3] != "0" && f[3] != "1") return fail("loop must be 0 or 1");
        e.info.loop = f[3] == "1";
        if (!parseGain(f[4], e.info.volume)) return fail("bad volume \"" + f[4] + "\"");
        if (!parseInt(f[5], 0, 64, e.info.limit)) return fail("bad instance limit \"" + f[5] + "\"");
        // The name has to pass the same check FileAssets makes on its own reads. Since fields
        // split at white space, a name with a space in it has already failed the count of seven.
        if (!FileAssets::safeRelative(f[6])) return fail("file \"" + f[6] + "\" leaves the sheet's folder");
        e.file = f[6];
        out.push_back(std::move(e));
    }
    if (!header) {
        lineNo = 0;
        return fail("empty cue sheet");
    }
    // A category outside every bus plays at its cue's own volume.
    for (CueSheetEntry& e : out)
        if (auto g = categoryGain.find(e.info.category); g != categoryGain.end())
            e.info.categoryGain = g->second;
    return true;
}

}  // namespace host
