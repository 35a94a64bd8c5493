/*
 * Turns script lines such as "12 down 0 100 50" into events, events into a frame's touches, and
 * touches back into the same kind of line. parseScriptLine holds the grammar for both ways of
 * loading: parseScript keeps the events in memory and sorts them, while ScriptFile checks a file
 * once and then merges its sorted stretches as it plays. ScriptPlayer hands out the events due
 * from either source, and TouchSynth remembers which fingers are down between frames. Events are
 * used up as they are handed out, so frames have to be asked for in rising order.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace app {

namespace {

// The whole token must be digits: "12x", "-1" and an empty token fail, and so does a number too
// large for 64 bits.
bool toU64(const std::string& s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool toInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0 && v < 16;
}
// Besides trailing characters this turns away infinity, NaN and magnitudes from a million up, all
// of which strtof itself can return.
bool toFloat(const std::string& s, float& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v) && std::fabs(v) < 1e6f;
}

// A token as an error line shows it: its start only, and no control bytes.
std::string shown(const std::string& token) {
    constexpr size_t kShown = 24;
    std::string out;
    for (size_t i = 0; i < token.size() && i < kShown; ++i) {
        // Without the cast, a signed char would make bytes from 0x80 up negative and so below
        // 0x20, and UTF-8 text would show as question marks.
        const auto c = static_cast<unsigned char>(token[i]);
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (token.size() > kShown) out += "... (" + std::to_string(token.size()) + " characters)";
    return out;
}

}  // namespace

// Appends no event for a blank or comment line, two for a tap and one for any other event; callers
// tell these cases apart by the count. On false nothing was appended and error says why.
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
    if (!toU64(w[0], e.frame)) return bad("the frame must be a whole number, got \"" + shown(w[0]) + "\"");
    if (w.size() < 2) return bad("missing event (down, move, up or tap)");
    const std::string& k = w[1];
    if (k == "tap") {
        if (w.size() != 4) return bad("tap takes X Y");
        if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return bad("bad coordinates");
        // The up of a tap falls on the next frame, which would wrap around to 0 here.
        if (e.frame == UINT64_MAX) return bad("the frame is too large for a tap");
        e.kind = InputEvent::Kind::Down;
        e.finger = 0;
        // "10 tap 100 50" becomes a down on frame 10 and an up on frame 11, both of finger 0 at
        // the same place.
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
        return bad("unknown event \"" + shown(k) + "\" (down, move, up or tap)");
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
    // Lines may come in any order, and a tap's up can lie behind the next line's frame. The sort
    // has to be stable: a down and an up on the same frame must keep the order of their lines.
    std::stable_sort(out.begin(), out.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return out;
}

namespace {

// Reads the first pass of a file line by line, each line cut at kMaxLine.
class LineReader {
public:
    // Keeps only a reference, so the file must outlive the reader.
    explicit LineReader(host::ReplayableFile& f) : f_(f) {}
    // One line (without its newline); false at the end or on an error (then
    // error says why). tooLong: the line went past the limit.
    bool next(std::string& line, bool& tooLong, std::string& error) {
        line.clear();
        tooLong = false;
        for (;;) {
            if (pos_ == len_) {
                // Hands out a last line that lacks its newline; the call after it returns false.
                // error stays untouched at the end of the file, which is how open tells the end
                // from a failed read.
                if (eof_) return !line.empty();
                const long n = f_.read(buf_.data(), buf_.size(), error);
                if (n < 0) return false;
                if (n == 0) {
                    eof_ = true;
                    continue;
                }
                bytes_ += static_cast<uint64_t>(n);
                pos_ = 0;
                len_ = static_cast<size_t>(n);
            }
            const char* start = buf_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : len_ - pos_;
            line.append(start, take);
            pos_ += take + (nl ? 1 : 0);
            consumed_ += take + (nl ? 1 : 0);
            // Checked after each piece, so a file without newlines cannot fill the memory: the
            // line grows past the limit by one buffer at most. The reader then stands in the
            // middle of the line, and the caller has to stop.
            if (line.size() > ScriptFile::kMaxLine) {
                tooLong = true;
                return true;
            }
            if (nl) return true;
        }
    }
    uint64_t consumed() const { return consumed_; }  // offset of the next line
    uint64_t bytesRead() const { return bytes_; }

private:
    host::ReplayableFile& f_;
    std::vector<char> buf_ = std::vector<char>(65536);  // on the heap: small stacks (the browser's) stay clear
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    uint64_t consumed_ = 0, bytes_ = 0;
};

}  // namespace

ScriptFile::~ScriptFile() = default;

// Parses every line once, so a bad one is reported here with its number and not in the middle of a
// play. Only offsets are kept from this pass; the events are parsed again when they are due.
bool ScriptFile::open(const std::string& path, ScriptError& error) {
    error = {};
    // Drops the file and all cursors, so a failed open leaves nothing behind to play.
    auto fail = [&](const std::string& why, uint64_t line = 0) {
        error.message = why;
        error.line = static_cast<int>(std::min<uint64_t>(line, INT32_MAX));
        file_.reset();
        cursors_.clear();
        heap_.clear();
        return false;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a script");
    // Opened once: a pipe or a FIFO gives its lines only once.
    file_ = std::make_unique<host::ReplayableFile>();
    std::string why;
    if (!file_->open(path, why)) return fail(why);
    const std::string tooLarge = "is larger than the 1 GiB a script may have";
    if (file_->size() > kMaxBytes) return fail(tooLarge);
    // The check: every line reads, and where the frames go back a new stretch starts.
    struct Run {
        // Where the stretch's first event line starts, as byte offset and line number. taps tells
        // whether a tap is among its lines.
        uint64_t at, line;
        bool taps;
    };
    std::vector<Run> runs;
    LineReader reader(*file_);
    std::string line;
    std::vector<InputEvent> events;
    uint64_t lastFrame = 0;
    bool tooLong = false;
    for (uint64_t lineNo = 1;; ++lineNo) {
        // Taken before the line is read, so that a stretch opened by this line starts with it.
        const uint64_t at = reader.consumed();
        if (!reader.next(line, tooLong, why)) {
            if (!why.empty()) return fail(why);
            break;
        }
        if (tooLong) return fail("the line is longer than " + std::to_string(kMaxLine) + " characters", lineNo);
        // Counted again while reading, since a pipe has no size to ask for beforehand.
        if (reader.bytesRead() > kMaxBytes) return fail(tooLarge);
        events.clear();
        if (!parseScriptLine(line, events, why)) return fail(why, lineNo);
        if (events.empty()) continue;
        // Frames 5, 9, 3, 4 give two stretches, 5 to 9 and 3 to 4. Within a stretch frames do not
        // fall, so the merge needs to know only the next event of each.
        if (runs.empty() || events.front().frame < lastFrame) {
            if (runs.size() == kMaxRuns)
                return fail("its lines go back in frames more than " + std::to_string(kMaxRuns) +
                                " times; sort it by frame (sort -s -n -k1,1)",
                            lineNo);
            runs.push_back({at, lineNo, false});
        }
        // Only a tap yields two events.
        runs.back().taps = runs.back().taps || events.size() == 2;
        // The line's own frame, not that of a tap's up: otherwise "10 tap" followed by "10 down"
        // would count as going back.
        lastFrame = events.front().frame;
    }
    const uint64_t end = reader.consumed();
    // Each stretch gives its lines' events and, beside them, its taps' ups.
    for (size_t r = 0; r < runs.size(); ++r) {
        const uint64_t stop = r + 1 < runs.size() ? runs[r + 1].at : end;
        // Two cursors may walk the same bytes, one for the first event of each line and one for
        // the ups of taps. For "10 tap" and then "10 down" the first gives 10, 10 and the second
        // 11; a single cursor would give 10, 11, 10, which is out of order.
        for (bool ups : {false, true}) {
            if (ups && !runs[r].taps) continue;
            Cursor c;
            c.at = runs[r].at;
            c.end = stop;
            c.line = runs[r].line;
            c.ups = ups;
            cursors_.push_back(std::move(c));
        }
    }
    // Shares about 4 MiB among the cursors: up to 64 of them read 64 KiB at a time, 1024 read 4
    // KiB. The floor of 512 bytes keeps reads from becoming tiny.
    chunk_ = std::clamp<size_t>((size_t(4) << 20) / std::max<size_t>(cursors_.size(), 1), 512, 65536);
    // Entries compare by frame, then line, then a down before an up, which is the order the stable
    // sort in parseScript gives. The index comes last and leads back to the cursor.
    for (size_t i = 0; i < cursors_.size(); ++i)
        if (advance(cursors_[i]))
            heap_.emplace_back(cursors_[i].next.frame, cursors_[i].nextLine, cursors_[i].ups ? 1 : 0, i);
    // greater puts the smallest entry at the front; the pushes and pops in eventsAt must use the
    // same comparison.
    std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
    return true;
}

// The next line of a cursor's stretch, read from the file in chunks.
bool ScriptFile::nextLine(Cursor& c, std::string& line) {
    for (;;) {
        const size_t nl = c.buf.find('\n', c.pos);
        if (nl != std::string::npos) {
            line.assign(c.buf, c.pos, nl - c.pos);
            c.pos = nl + 1;
            return true;
        }
        // The stretch is read to its end. What is left in the buffer has no newline and is the
        // last line, if there is anything.
        if (c.at >= c.end) {
            if (c.pos >= c.buf.size()) return false;
            line.assign(c.buf, c.pos, std::string::npos);  // a last line without its newline
            c.pos = c.buf.size();
            return true;
        }
        // Drops the lines already handed out and keeps the unfinished one, to which the next chunk
        // is joined.
        c.buf.erase(0, c.pos);
        c.pos = 0;
        if (c.buf.capacity() > 2 * (chunk_ + kMaxLine)) c.buf.shrink_to_fit();
        // Stops at the end of the stretch, as the bytes after it belong to the next stretch's
        // cursors.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk_, c.end - c.at));
        const size_t had = c.buf.size();
        c.buf.resize(had + want);
        const long n = file_->readAt(c.buf.data() + had, want, c.at);
        if (n <= 0) {  // the file changed under the game: its stretch ends here
            c.buf.resize(had);
            c.at = c.end;
            continue;
        }
        c.buf.resize(had + static_cast<size_t>(n));
        c.at += static_cast<uint64_t>(n);
    }
}

// Loads the cursor's next event, or marks it as finished. Each line read is counted, also the
// skipped ones, so that nextLine matches the numbering of open.
bool ScriptFile::advance(Cursor& c) {
    std::string line, why;
    while (nextLine(c, line)) {
        const uint64_t lineNo = c.line++;
        scratch_.clear();
        if (!parseScriptLine(line, scratch_, why) || scratch_.empty()) continue;  // checked at open
        // The cursor for ups passes over all lines but taps.
        if (c.ups && scratch_.size() < 2) continue;
        c.next = scratch_[c.ups ? 1 : 0];
        c.nextLine = lineNo;
        c.has = true;
        return true;
    }
    c.has = false;
    // Assigning a new string gives the buffer's memory back, which clear would not promise.
    c.buf = std::string();
    return false;
}

std::vector<InputEvent> ScriptFile::eventsAt(uint64_t frame) {
    std::vector<InputEvent> out;
    // Takes events of earlier frames too, so a skipped frame delays its events and does not lose
    // them.
    while (!heap_.empty() && std::get<0>(heap_.front()) <= frame) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
        const size_t i = std::get<3>(heap_.back());
        heap_.pop_back();
        Cursor& c = cursors_[i];
        // Copied out before advance overwrites it. The cursor then goes back into the heap with
        // its next event, which this loop takes as well if it is due already.
        out.push_back(c.next);
        if (advance(c)) {
            heap_.emplace_back(c.next.frame, c.nextLine, c.ups ? 1 : 0, i);
            std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
        }
    }
    return out;
}

// Events come in logical units and leave as pixels; the positions remembered for held fingers are
// pixels too.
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
                // The ending touch carries the new press's place and the old press's tap count. It
                // is not noted as a release, so the tap count below still goes by the last real
                // up.
                if (it != held_.end()) {  // a second down on a held finger ends the first
                    host::Touch end = t;
                    end.phase = host::TouchPhase::Ended;
                    end.tapCount = it->second.tapCount;
                    out.push_back(end);
                    held_.erase(it);
                }
                // Only finger 0 counts taps. After a release on frame 100 with count 1, a press on
                // frame 110 within 24 pixels in x and y gets 2, while one on frame 116 starts
                // again at 1.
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
                // An up without a press is ignored, like a move, so no touch ends that never
                // began.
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
    // A finger that is down but had no event this frame is still reported, as stationary at its
    // last place. A press on frame 5 and an up on frame 8 thus give Began, two Stationary and
    // Ended.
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
    // An open script file takes the place of the list in memory. That list must be sorted by
    // frame, as parseScript leaves it, because the loop stops at the first event that is not due.
    if (file_) return file_->eventsAt(frame);
    std::vector<InputEvent> out;
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++]);
    return out;
}

// The heading starts with #, so the parser skips it and a recording can be played as a script.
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
            // A script has no word for a cancelled touch; it plays back as an ordinary up.
            case host::TouchPhase::Ended:
            case host::TouchPhase::Cancelled:
                k = "up";
                break;
            case host::TouchPhase::Stationary:
                break;
        }
        if (!k) continue;
        // Divides the scale out again: pixel 200 at scale 2 is written as 100. Nine significant
        // digits are enough to read a float back exactly.
        std::fprintf(f_, "%llu %s %d %.9g %.9g\n", static_cast<unsigned long long>(frame), k, t.fingerId,
                     t.x / sx_, t.y / sy_);
        wrote = true;
    }
    // A run that is killed keeps what it recorded so far.
    if (wrote) std::fflush(f_);
}

// The text has to be a single line, because only the first one gets the # that makes it a comment.
void InputRecorder::note(const std::string& text) {
    if (f_) std::fprintf(f_, "# %s\n", text.c_str());
}

// True when no recording is open. fclose runs whatever the flush gave, and afterwards record, note
// and the destructor find f_ null and do nothing.
bool InputRecorder::close() {
    if (!f_) return true;
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
}

// Covers a recorder that was not closed; whether the last bytes arrived is known only through
// close.
InputRecorder::~InputRecorder() {
    if (f_) std::fclose(f_);
}

}  // namespace app
