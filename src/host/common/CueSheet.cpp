#include "host/common/CueSheet.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

#include "host/common/FileAssets.h"

namespace host {

namespace {

bool parseInt(const std::string& s, long lo, long hi, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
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
            if (f.size() != 2 || f[0] != "cuesheet") return fail("expected \"cuesheet 1\"");
            if (f[1] != "1") return fail("unsupported cue sheet version " + f[1]);
            header = true;
            continue;
        }
        if (f.size() != 6) return fail("expected 6 fields, found " + std::to_string(f.size()));
        CueSheetEntry e;
        if (!parseInt(f[0], 0, 1000000, e.info.id)) return fail("bad cue id \"" + f[0] + "\"");
        if (!ids.insert(e.info.id).second) return fail("duplicate cue id " + f[0]);
        if (!validName(f[1])) return fail("bad cue name \"" + f[1] + "\"");
        if (!names.insert(f[1]).second) return fail("duplicate cue name " + f[1]);
        e.info.name = f[1];
        if (f[2].back() == ',' || f[2].find(",,") != std::string::npos || f[2][0] == ',')
            return fail("bad category list \"" + f[2] + "\"");
        std::istringstream cats(f[2]);
        for (std::string c; std::getline(cats, c, ',');) {
            int v = 0;
            if (!parseInt(c, 0, 6, v)) return fail("bad category list \"" + f[2] + "\"");
            e.categories.push_back(v);
        }
        if (e.categories.empty()) return fail("no category");
        e.info.category = e.categories.front();
        if (f[3] != "0" && f[3] != "1") return fail("loop must be 0 or 1");
        e.info.loop = f[3] == "1";
        errno = 0;
        char* end = nullptr;
        double vol = std::strtod(f[4].c_str(), &end);
        if (errno || end != f[4].c_str() + f[4].size() || !(vol >= 0 && vol <= 1))
            return fail("bad volume \"" + f[4] + "\"");
        e.info.volume = static_cast<float>(vol);
        if (!FileAssets::safeRelative(f[5])) return fail("file \"" + f[5] + "\" leaves the sheet's folder");
        e.file = f[5];
        out.push_back(std::move(e));
    }
    if (!header) {
        lineNo = 0;
        return fail("empty cue sheet");
    }
    return true;
}

}  // namespace host
