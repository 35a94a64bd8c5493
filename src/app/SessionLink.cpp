/*
 * Keeps one process-wide record of the run being played, its settings and touch events, and turns
 * it into a replay fragment or link on request. beginSession fills the record,
 * recordSessionTouches extends it frame by frame, and endSession closes it. The asset hash is put
 * off until the settings are first asked for. The remaining functions carry saved data to and from
 * text, fingerprint asset and map folders, and name the assets a folder lacks.
 */
#include "app/SessionLink.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Sha256.h"
#include "records/SavedData.h"

namespace app {

namespace {

struct Session {
    bool active = false;
    bool replaying = false;
    RunSettings settings;
    std::vector<InputEvent> events;
    std::string assetRoot;  // set while settings.assets is still to be taken
};

// Allocated once and never deleted, so the session can still be reached while other statics are
// destroyed at exit.
Session& session() {
    static auto* s = new Session();
    return *s;
}

// Saved data is written one record per line, so a raw newline in a value would split it. The
// backslash is doubled too, which keeps a literal backslash followed by n distinct from an escaped
// newline.
std::string escapeValue(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescapeValue(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            out += v[i + 1] == 'n' ? '\n' : v[i + 1];
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Hashes a file's name, size and bytes (at most limit bytes of it are read).
bool hashFile(Sha256& h, const std::filesystem::path& p, uintmax_t limit) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    uintmax_t size = std::filesystem::file_size(p, ec);
    // A file over the limit is left out whole and adds nothing to the hash, not even its name.
    if (ec || size > limit) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::string name = p.filename().string();
    h.update(name);
    // The zero bytes keep the fields apart: without them, name a1 with size 2 and name a with size
    // 12 would both feed a12.
    h.update("\0", 1);
    std::string sz = std::to_string(size);
    h.update(sz);
    h.update("\0", 1);
    std::vector<char> chunk(1 << 15);  // on the heap: the browser's stack is small
    // The last short read fails the stream but still reports its count, so the loop tests both:
    // 40000 bytes arrive as 32768 and then 7232.
    char* buf = chunk.data();
    while (in.read(buf, std::streamsize(chunk.size())) || in.gcount() > 0) h.update(buf, size_t(in.gcount()));
    return true;
}

std::vector<std::filesystem::path> filesIn(const std::string& folder, bool (*wanted)(const std::string&)) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return out;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (wanted(name)) out.push_back(it->path());
    }
    // Directory order is unspecified, and the hashes depend on the order in which files are fed
    // in.
    std::sort(out.begin(), out.end());
    return out;
}

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::char_traits<char>::length(tail);
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The game's rules read the atlas and images, the maps and the texts; the
// sounds (WAV here, Vorbis in the browser) and the contact sheet change nothing.
bool gameAsset(const std::string& name) {
    if (name == "contact_sheet.png") return false;
    return endsWith(name, ".png") || endsWith(name, ".tmx") || endsWith(name, ".txt");
}

bool mapFile(const std::string& name) { return endsWith(name, ".tmx") || endsWith(name, ".png"); }

// Takes the postponed hash, replacing settings.assets. Clearing the root makes this happen once
// per session, even when the hash comes back empty.
Session& described() {
    Session& s = session();
    if (!s.assetRoot.empty()) {
        s.settings.assets = assetHash(s.assetRoot);
        s.assetRoot.clear();
    }
    return s;
}

}  // namespace

std::string sessionFragment() {
    // Tested before described(), so an inactive or replaying session costs no hashing.
    if (!session().active || session().replaying) return "";
    const Session& s = described();
    return replayFragment(s.settings, s.events);
}

std::string sessionLink() {
    std::string fragment = sessionFragment();
    return fragment.empty() ? "" : kLinkPage + fragment;
}

// An empty assetRoot leaves settings.assets as passed in.
void beginSession(const RunSettings& settings, bool replaying, const std::string& assetRoot) {
    Session& s = session();
    s.active = true;
    s.replaying = replaying;
    s.settings = settings;
    s.assetRoot = assetRoot;
    s.events.clear();
}

// Call after beginSession, which overwrites all the settings.
void setSessionScreen(int w, int h) {
    session().settings.screenW = w;
    session().settings.screenH = h;
}

void recordSessionTouches(uint64_t frame, const std::vector<host::Touch>& touches, float sx, float sy) {
    Session& s = session();
    if (!s.active || s.replaying) return;
    appendTouchEvents(frame, touches, sx, sy, s.events);
    // Frames count from 0, so frame 99 makes the run 100 frames long, with or without touches.
    s.settings.frames = std::max(s.settings.frames, frame + 1);
}

// The settings stay readable through sessionSettings; only the events are released.
void endSession() {
    Session& s = session();
    s.active = false;
    s.events.clear();
    s.events.shrink_to_fit();
}

const RunSettings& sessionSettings() { return described().settings; }

std::string recordsText(const host::KeyValueStore& store) {
    std::string out;
    for (const records::RecordKey& k : records::recordKeys()) {
        // Absent keys are left out rather than written as defaults.
        if (!store.hasKey(k.key)) continue;
        out += k.key;
        out += '=';
        out += k.text ? escapeValue(store.getString(k.key, "")) : std::to_string(store.getInt(k.key, 0));
        out += '\n';
    }
    return out;
}

// Sets only the known keys found in the text; other keys in the store keep their values. Lines
// without an equals sign are skipped.
void loadRecordsText(host::KeyValueStore& store, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // The first equals sign splits the line, so a text value may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        for (const records::RecordKey& k : records::recordKeys()) {
            if (k.key != key) continue;
            if (k.text)
                store.setString(key, unescapeValue(value));
            else
                store.setInt(key, int(std::strtol(value.c_str(), nullptr, 10)));
            break;
        }
    }
}

std::string assetHash(const std::string& root) {
    Sha256 h;
    bool any = false;
    // hashFile stands left of the or, so it still runs once any is true.
    for (const auto& p : filesIn(root, gameAsset)) any = hashFile(h, p, uintmax_t(64) << 20) || any;
    return any ? h.hex(16) : "";
}

std::string mapsHash(const std::string& folder) {
    Sha256 h;
    bool any = false;
    for (const auto& p : filesIn(folder, mapFile)) any = hashFile(h, p, uintmax_t(16) << 20) || any;
    return any ? h.hex(16) : "";
}

// Empty when nothing is lacking. Without scene3.tmx and hint_text.txt it gives: the maps
// (scene3.tmx); the texts (hint_text.txt).
std::string missingAssets(const std::string& root) {
    static const std::pair<const char*, std::vector<const char*>> kNeeds[] = {
        {"the atlas", {"all_texture.png"}},
        {"the maps", {"scene0.tmx", "scene1.tmx", "scene2.tmx", "scene3.tmx", "scene4.tmx", "scene5.tmx",
                      "scene6.tmx"}},
        {"the texts", {"story_text.txt", "hint_text.txt", "rescue_text.txt", "achievements.txt"}},
    };
    std::string out;
    std::error_code ec;
    for (const auto& [what, files] : kNeeds) {
        std::string lacking;
        for (const char* f : files)
            if (!std::filesystem::is_regular_file(std::filesystem::path(root) / f, ec))
                lacking += std::string(lacking.empty() ? "" : ", ") + f;
        if (lacking.empty()) continue;
        out += std::string(out.empty() ? "" : "; ") + what + " (" + lacking + ")";
    }
    return out;
}

}  // namespace app
