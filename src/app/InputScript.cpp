#include "app/InputScript.h"

#include "app/ReplayLink.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace app {

namespace {

bool toU64(const std::string& s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool toInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0 && v < 16;
}
bool toFloat(const std::string& s, float& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v) && std::fabs(v) < 1e6f;
}

}  // namespace

bool parseScriptLine(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    std::string line = text;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty()) return true;
    auto bad = [&](const std::string& why) {
        error = why;
        return false;
    };
    InputEvent e;
    if (!toU64(w[0], e.frame)) return bad("the frame must be a whole number, got \"" + w[0] + "\"");
    if (w.size() < 2) return bad("missing event (down, move, up or tap)");
    const std::string& k = w[1];
    if (k == "tap") {
        if (w.size() != 4) return bad("tap takes X Y");
        if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return bad("bad coordinates");
        if (e.frame == UINT64_MAX) return bad("the frame is too large for a tap");
        e.kind = InputEvent::Kind::Down;
        e.finger = 0;
        out.push_back(e);
        e.kind = InputEvent::Kind::Up;
        e.frame += 1;
        out.push_back(e);
        return true;
    }
    if (k == "down")
        e.kind = InputEvent::Kind::Down;
    else if (k == "move")
        e.kind = InputEvent::Kind::Move;
    else if (k == "up")
        e.kind = InputEvent::Kind::Up;
    else
        return bad("unknown event \"" + k + "\" (down, move, up or tap)");
    if (w.size() != 5) return bad(k + " takes FINGER X Y");
    if (!toInt(w[2], e.finger)) return bad("the finger must be a number from 0 to 15");
    if (!toFloat(w[3], e.x) || !toFloat(w[4], e.y)) return bad("bad coordinates");
    out.push_back(e);
    return true;
}

std::optional<std::vector<InputEvent>> parseScript(const std::string& text, ScriptError& error) {
    std::vector<InputEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!parseScriptLine(line, out, error.message)) {
            error.line = lineNo;
            return std::nullopt;
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return out;
}

void readRunComment(const std::string& line, std::string& fields, uint64_t& frames) {
    if (line.rfind("# run: ", 0) == 0 && fields.empty()) {
        fields = line.substr(7);
        while (!fields.empty() && (fields.back() == '\r' || fields.back() == ' ')) fields.pop_back();
    } else if (line.rfind("# frames: ", 0) == 0) {
        uint64_t n = 0;
        if (toU64(line.substr(10), n)) frames = n;
    }
}

bool ScriptFile::open(const std::string& path, ScriptError& error) {
    error = {};
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error.message = "is a folder, not a script";
        return false;
    }
    // The check: every line reads, and whether their frames only go up.
    std::ifstream check(path);
    if (!check) {
        error.message = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::string line;
    std::vector<InputEvent> events;
    uint64_t lastFrame = 0;
    bool inOrder = true;
    for (int lineNo = 1; std::getline(check, line); ++lineNo) {
        if (!line.empty() && line[0] == '#') readRunComment(line, runFields_, runFrames_);
        events.clear();
        if (!parseScriptLine(line, events, error.message)) {
            error.line = lineNo;
            return false;
        }
        if (events.empty()) continue;
        if (events.front().frame < lastFrame) inOrder = false;
        lastFrame = events.front().frame;
    }
    if (check.bad()) {
        error.message = "cannot be read";
        return false;
    }
    if (!inOrder) {
        // Out of order (written by hand): sorted in memory, as small as such scripts are.
        check.close();
        std::ifstream all(path);
        std::vector<InputEvent> sorted;
        while (std::getline(all, line)) parseScriptLine(line, sorted, error.message);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
        for (const InputEvent& e : sorted) pending_.emplace(std::make_pair(e.frame, order_++), e);
        atEnd_ = true;
        return true;
    }
    in_.open(path);
    if (!in_) {
        error.message = std::strerror(errno);
        return false;
    }
    return true;
}

bool ScriptFile::readLine() {
    std::string line, why;
    while (!atEnd_) {
        if (!std::getline(in_, line)) {
            atEnd_ = true;
            in_.close();
            return false;
        }
        scratch_.clear();
        parseScriptLine(line, scratch_, why);  // checked at open
        if (scratch_.empty()) continue;
        for (const InputEvent& e : scratch_) pending_.emplace(std::make_pair(e.frame, order_++), e);
        lastLineFrame_ = scratch_.front().frame;
        readAny_ = true;
        return true;
    }
    return false;
}

std::vector<InputEvent> ScriptFile::eventsAt(uint64_t frame) {
    // Lines come in frame order: read until one lies past this frame (its
    // events wait in pending_, beside the ups of taps).
    while (!atEnd_ && (!readAny_ || lastLineFrame_ <= frame)) {
        if (!readLine()) break;
    }
    std::vector<InputEvent> out;
    while (!pending_.empty() && pending_.begin()->first.first <= frame) {
        out.push_back(pending_.begin()->second);
        pending_.erase(pending_.begin());
    }
    return out;
}

std::vector<host::Touch> TouchSynth::frameTouches(uint64_t frame, const std::vector<InputEvent>& events) {
    std::vector<host::Touch> out;
    for (auto& [id, h] : held_) h.movedThisFrame = false;
    for (const auto& e : events) {
        host::Touch t;
        t.fingerId = e.finger;
        t.x = e.x * sx_;
        t.y = e.y * sy_;
        auto it = held_.find(e.finger);
        switch (e.kind) {
            case InputEvent::Kind::Down: {
                if (it != held_.end()) {  // a second down on a held finger ends the first
                    host::Touch end = t;
                    end.phase = host::TouchPhase::Ended;
                    end.tapCount = it->second.tapCount;
                    out.push_back(end);
                    held_.erase(it);
                }
                int taps = 1;
                // Consecutive taps: a new press within half a second and a few
                // pixels of the last release continues the count.
                if (e.finger == 0 && static_cast<int64_t>(frame) - lastUpFrame_ <= 15 &&
                    std::fabs(t.x - lastUpX_) <= 24 && std::fabs(t.y - lastUpY_) <= 24)
                    taps = lastTapCount_ + 1;
                t.phase = host::TouchPhase::Began;
                t.tapCount = taps;
                held_[e.finger] = {t.x, t.y, taps, true};
                out.push_back(t);
                break;
            }
            case InputEvent::Kind::Move:
                if (it == held_.end()) break;  // a move without a press is ignored
                t.phase = host::TouchPhase::Moved;
                t.tapCount = it->second.tapCount;
                it->second.x = t.x;
                it->second.y = t.y;
                it->second.movedThisFrame = true;
                out.push_back(t);
                break;
            case InputEvent::Kind::Up:
                if (it == held_.end()) break;
                t.phase = host::TouchPhase::Ended;
                t.tapCount = it->second.tapCount;
                if (e.finger == 0) {
                    lastUpFrame_ = static_cast<int64_t>(frame);
                    lastUpX_ = t.x;
                    lastUpY_ = t.y;
                    lastTapCount_ = t.tapCount;
                }
                held_.erase(it);
                out.push_back(t);
                break;
        }
    }
    for (const auto& [id, h] : held_) {
        bool reported =
            std::any_of(out.begin(), out.end(), [id = id](const host::Touch& t) { return t.fingerId == id; });
        if (reported) continue;
        host::Touch t;
        t.fingerId = id;
        t.x = h.x;
        t.y = h.y;
        t.tapCount = h.tapCount;
        t.phase = host::TouchPhase::Stationary;
        out.push_back(t);
    }
    return out;
}

std::vector<InputEvent> ScriptPlayer::eventsAt(uint64_t frame) {
    if (file_) return file_->eventsAt(frame);
    std::vector<InputEvent> out;
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++]);
    return out;
}

bool InputRecorder::open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "w");
    if (f_) std::fputs("# jovarin input recording: FRAME down|move|up FINGER X Y (logical units)\n", f_);
    return f_ != nullptr;
}

void InputRecorder::record(uint64_t frame, const std::vector<host::Touch>& touches) {
    if (!f_) return;
    bool wrote = false;
    for (const auto& t : touches) {
        const char* k = nullptr;
        switch (t.phase) {
            case host::TouchPhase::Began:
                k = "down";
                break;
            case host::TouchPhase::Moved:
                k = "move";
                break;
            case host::TouchPhase::Ended:
            case host::TouchPhase::Cancelled:
                k = "up";
                break;
            case host::TouchPhase::Stationary:
                break;
        }
        if (!k) continue;
        std::fprintf(f_, "%llu %s %d %.9g %.9g\n", static_cast<unsigned long long>(frame), k, t.fingerId,
                     double(logicalUnits(t.x, sx_)), double(logicalUnits(t.y, sy_)));
        wrote = true;
    }
    // A run that is killed keeps what it recorded so far.
    if (wrote) std::fflush(f_);
}

void InputRecorder::note(const std::string& text) {
    if (f_) std::fprintf(f_, "# %s\n", text.c_str());
}

bool InputRecorder::close() {
    if (!f_) return true;
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
}

InputRecorder::~InputRecorder() {
    if (f_) std::fclose(f_);
}

}  // namespace app
