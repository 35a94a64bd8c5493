/*
 * Compiles a text song into timed notes and renders them to samples. Parsing sorts lines into
 * settings, instruments, patterns and channels, and turns the music lines into tokens. Expansion
 * then walks the tokens of each channel, follows patterns and repeats, and counts time in whole
 * ticks, which become seconds when a note is emitted. The resulting notes point at instruments
 * inside the Song, so the Song must outlive the Score and stay unchanged until rendering is done.
 */
#include "Song.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "SourceText.h"

namespace jvaudio {
namespace {

constexpr int kMaxRepeat = 64;
// Patterns and bracketed repeats count towards the same depth.
constexpr int kMaxPatternDepth = 16;
constexpr size_t kMaxNotes = 100000;
constexpr long kMaxTicks = 192L * 1000;  // a thousand bars is far beyond any loop we write
constexpr double kMaxSeconds = 600;
constexpr long kMaxSteps = 10'000'000;  // repeats of commands that take no time must end too

// Reads an optional note length ("8", "4.", "16..") at text[pos]; 0 when absent.
int readLength(const std::string& text, size_t& pos, const std::string& where, int line, bool required) {
    // In these readers pos is moved past what was read, so the caller carries on with the next
    // character.
    size_t begin = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (begin == pos) {
        if (required) throw SourceError(where, line, "a length is missing");
        if (pos < text.size() && text[pos] == '.')
            throw SourceError(where, line, "a dot needs a length before it");
        // Tells the expander to use the length set by the last 'l' command.
        return 0;
    }
    // Three digits at most keep stoi within range.
    if (pos - begin > 3)
        throw SourceError(where, line, "length " + text.substr(begin, pos - begin) + " is too long");
    int division = std::stoi(text.substr(begin, pos - begin));
    // Ticks are whole numbers, so the division must come out even. Zero is tested first, which
    // keeps it out of the modulo.
    if (division <= 0 || kTicksPerWhole % division != 0)
        throw SourceError(where, line,
                          "length " + std::to_string(division) +
                              " does not divide a whole note (use 1 2 3 4 6 8 12 16 24 32 48 64)");
    int ticks = kTicksPerWhole / division;
    int part = ticks;
    while (pos < text.size() && text[pos] == '.') {
        ++pos;
        // Each dot adds half of the part before it, so "4.." is a quarter, an eighth and a
        // sixteenth. The half must be a whole number of ticks.
        if (part % 2 != 0) throw SourceError(where, line, "too many dots for this length");
        part /= 2;
        ticks += part;
    }
    return ticks;
}

int readInt(const std::string& text, size_t& pos, const std::string& where, int line, bool allowSign) {
    size_t begin = pos;
    if (allowSign && pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    // Marks where the digits start, so that a sign on its own still counts as a missing number.
    size_t digits = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    // The caller has already stepped past the command letter, so begin is at least 1 and begin - 1
    // is that letter.
    if (digits == pos)
        throw SourceError(where, line, "a number is missing after '" + text.substr(begin - 1, 1) + "'");
    if (pos - digits > 4) throw SourceError(where, line, "number too large");
    return std::stoi(text.substr(begin, pos - begin));
}

std::string readName(const std::string& text, size_t& pos, const std::string& where, int line) {
    size_t begin = pos;
    // A name runs on through letters, digits and underscores, so a space is needed before a
    // following note: "@lead c" is a name and a note, "@leadc" a single name.
    while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
        ++pos;
    if (begin == pos)
        throw SourceError(where, line, "a name is missing after '" + text.substr(begin - 1, 1) + "'");
    return text.substr(begin, pos - begin);
}

// Appends to out, so the lines of a pattern or channel join into one body. Apart from repeat
// counts, value ranges are left to the expander.
void tokenize(const std::string& text, int line, const std::string& where, std::vector<Token>& out) {
    // Semitones above c, because an octave starts at c; that puts a and b at the top, at 9 and 11.
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
            continue;
        }
        Token t;
        t.op = c;
        t.line = line;
        ++pos;
        if (c >= 'a' && c <= 'g') {
            // The seven note letters share one op, which also frees their letters from clashing
            // with commands.
            t.op = 'n';
            t.value = kSemitone[c - 'a'];
            // Signs add up and may leave the octave: "b+" is 12, the next c up, and "c-" is -1.
            // They come before the length, as in "c+8".
            while (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
                t.value += text[pos++] == '+' ? 1 : -1;
            t.ticks = readLength(text, pos, where, line, false);
        } else if (c == 'r' || c == '^') {
            t.ticks = readLength(text, pos, where, line, false);
        } else if (c == 'l') {
            t.ticks = readLength(text, pos, where, line, true);
        } else if (c == 'o' || c == 'v' || c == 'q') {
            t.value = readInt(text, pos, where, line, false);
        } else if (c == 'k') {
            t.value = readInt(text, pos, where, line, true);
        } else if (c == '@' || c == '*') {
            t.name = readName(text, pos, where, line);
        } else if (c == ']') {
            // A bare ']' plays its section twice. The digit test keeps readInt from rejecting the
            // missing count.
            t.value = 2;
            if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
                t.value = readInt(text, pos, where, line, false);
            if (t.value < 1 || t.value > kMaxRepeat)
                throw SourceError(where, line, "repeat count must be 1 to " + std::to_string(kMaxRepeat));
        } else if (c != '[' && c != '<' && c != '>' && c != '|') {
            throw SourceError(where, line, std::string("unexpected '") + c + "'");
        }
        out.push_back(std::move(t));
    }
}

// Bars are counted from 1: with 100 ticks to a bar, tick 250 is bar 3 with 50 ticks over.
std::string describeTicks(long ticks, int barTicks) {
    std::ostringstream s;
    s << "bar " << ticks / barTicks + 1;
    if (long rest = ticks % barTicks) s << " + " << rest << "/" << kTicksPerWhole << " note";
    return s.str();
}

// Plays token bodies into notes, one run per channel. Position, settings and the held note start
// afresh in each run, while the step count goes on over the whole song. Both constructor arguments
// are kept by reference and must outlive the object.
class Expander {
public:
    Expander(const Song& song, const std::string& where)
        : song_(song),
          where_(where),
          barTicks_(song.meter * kTicksPerWhole / 4),
          secondsPerTick_(60.0 / song.tempo / (kTicksPerWhole / 4)) {}

    long run(const Channel& channel, std::vector<ScoreNote>& notes) {
        notes_ = &notes;
        auto inst = song_.instruments.find(channel.instrument);
        if (inst == song_.instruments.end())
            throw SourceError(where_, channel.line, "unknown instrument '" + channel.instrument + "'");
        state_ = State{};
        state_.instrument = &inst->second;
        tick_ = 0;
        pending_ = Pending{};
        // A note is held back until the next note or rest, so the last one of the channel needs
        // the flush that follows.
        walk(channel.body, 0, channel.body.size(), 0);
        flush();
        return tick_;
    }

private:
    // Settings in force at the current token. Patterns and repeats work on this same state and do
    // not restore it, so changes inside them carry on afterwards: "[c>]3" ends three octaves
    // higher.
    struct State {
        int octave = 4;
        int length = kTicksPerWhole / 4;
        int volume = 12;
        int gate8 = 0;  // 0: the instrument's own gate
        int transpose = 0;
        const Instrument* instrument = nullptr;
    };
    // The latest note or rest, kept open because a '^' may still lengthen it. Gain, pitch and
    // instrument are fixed when the note starts, so later commands do not alter it.
    struct Pending {
        bool note = false;
        bool any = false;  // a note or rest that a tie may extend
        long start = 0, ticks = 0;
        double freq = 0, gain = 0, gate = 1;
        const Instrument* instrument = nullptr;
    };

    void flush() {
        if (pending_.note) {
            if (notes_->size() >= kMaxNotes) throw SourceError(where_, 0, "too many notes");
            // The gate shortens the sounding time but not the time taken up: one second at gate
            // 4/8 is held for half a second, and the next note still starts after the full second.
            NoteEvent e{pending_.start * secondsPerTick_, pending_.ticks * secondsPerTick_ * pending_.gate,
                        pending_.freq, pending_.gain};
            notes_->push_back({e, pending_.instrument});
        }
        pending_ = Pending{};
    }

    void advance(long ticks, int line) {
        tick_ += ticks;
        if (tick_ > kMaxTicks) throw SourceError(where_, line, "song is too long");
    }

    // Plays the tokens from begin up to, but not including, end. It calls itself for patterns and
    // repeats, with depth counting how many are open.
    void walk(const std::vector<Token>& body, size_t begin, size_t end, int depth) {
        for (size_t i = begin; i < end; ++i) {
            const Token& t = body[i];
            // Limits work rather than length: nested repeats of commands such as 'v' do not move
            // tick_, so the tick limit would not stop them.
            if (++steps_ > kMaxSteps) throw SourceError(where_, t.line, "repeats run too long");
            switch (t.op) {
                case 'n': {
                    flush();
                    // Octave 4 starts at 12 * 5 = 60, so "o4 a" is 60 + 9 = 69 before transposing.
                    int midi = 12 * (state_.octave + 1) + t.value + state_.transpose;
                    if (midi < 0 || midi > 127) throw SourceError(where_, t.line, "note out of range");
                    const Instrument* inst = state_.instrument;
                    long ticks = t.ticks ? t.ticks : state_.length;
                    // The start is the tick before advance moves on. A fixed frequency overrides
                    // the pitch, though the note must still be within range. Volume 15 gives gain
                    // 1, and a gate8 of 0 takes the instrument's gate.
                    pending_ = Pending{true,
                                       true,
                                       tick_,
                                       ticks,
                                       inst->fixedFreq > 0 ? inst->fixedFreq : midiToFreq(midi),
                                       state_.volume / 15.0,
                                       state_.gate8 ? state_.gate8 / 8.0 : inst->gate,
                                       inst};
                    advance(ticks, t.line);
                    break;
                }
                case 'r':
                    flush();
                    // Leaves note false, so a '^' after a rest lengthens the silence and flush
                    // emits nothing.
                    pending_.any = true;
                    advance(t.ticks ? t.ticks : state_.length, t.line);
                    break;
                case '^': {
                    if (!pending_.any)
                        throw SourceError(where_, t.line, "'^' has no note before it to lengthen");
                    // Without a length of its own the tie adds the current 'l' length, not that of
                    // the note: "l4 c8^" lasts an eighth plus a quarter.
                    long ticks = t.ticks ? t.ticks : state_.length;
                    pending_.ticks += ticks;
                    advance(ticks, t.line);
                    break;
                }
                case 'o':
                    // readInt takes no sign for 'o', 'v' and 'q', so the upper limit is enough to
                    // test.
                    if (t.value > 9) throw SourceError(where_, t.line, "octave must be 0 to 9");
                    state_.octave = t.value;
                    break;
                case '>':
                    if (++state_.octave > 9) throw SourceError(where_, t.line, "octave above 9");
                    break;
                case '<':
                    if (--state_.octave < 0) throw SourceError(where_, t.line, "octave below 0");
                    break;
                case 'l':
                    state_.length = t.ticks;
                    break;
                case 'v':
                    if (t.value > 15) throw SourceError(where_, t.line, "volume must be 0 to 15");
                    state_.volume = t.value;
                    break;
                case 'q':
                    if (t.value > 8) throw SourceError(where_, t.line, "gate must be 0 to 8 eighths");
                    // "q6" holds notes for 6/8 of their length, and "q0" returns to the gate of
                    // the instrument.
                    state_.gate8 = t.value;
                    break;
                case 'k':
                    if (t.value < -48 || t.value > 48)
                        throw SourceError(where_, t.line, "transpose must be -48 to 48");
                    // Replaces the previous transpose instead of adding to it, so "k0" switches it
                    // off.
                    state_.transpose = t.value;
                    break;
                case '@': {
                    auto inst = song_.instruments.find(t.name);
                    if (inst == song_.instruments.end())
                        throw SourceError(where_, t.line, "unknown instrument '" + t.name + "'");
                    state_.instrument = &inst->second;
                    break;
                }
                case '*': {
                    auto pattern = song_.patterns.find(t.name);
                    if (pattern == song_.patterns.end())
                        throw SourceError(where_, t.line, "unknown pattern '" + t.name + "'");
                    // This is what stops a pattern that uses itself, directly or through others.
                    if (depth >= kMaxPatternDepth)
                        throw SourceError(where_, t.line,
                                          "patterns nest too deep (does '" + t.name + "' use itself?)");
                    walk(pattern->second, 0, pattern->second.size(), depth + 1);
                    break;
                }
                case '[': {
                    // Looks for the matching bracket by counting open ones: in "[a[b]c]" open goes
                    // to 2, back to 1 and reaches 0 at the last ']'. The search stops at end, so a
                    // repeat must close in the body where it opened.
                    size_t close = i + 1;
                    for (int open = 1; close < end; ++close) {
                        if (body[close].op == '[') ++open;
                        if (body[close].op == ']' && --open == 0) break;
                    }
                    if (close >= end) throw SourceError(where_, t.line, "'[' is never closed");
                    if (depth >= kMaxPatternDepth) throw SourceError(where_, t.line, "repeats nest too deep");
                    // The count is stored on the closing token, and each pass walks just the
                    // tokens between the brackets.
                    for (int n = 0; n < body[close].value; ++n) walk(body, i + 1, close, depth + 1);
                    // The loop's own increment then steps over ']', so the case below is reached
                    // just for a bracket that nothing opened.
                    i = close;
                    break;
                }
                case ']':
                    throw SourceError(where_, t.line, "']' without '['");
                case '|':
                    // A bar line takes no time; it checks that the channel is at a whole number of
                    // bars from its start, also on each pass of a repeat.
                    if (tick_ % barTicks_ != 0)
                        throw SourceError(where_, t.line,
                                          "bar line falls at " + describeTicks(tick_, barTicks_));
                    break;
                default:
                    break;
            }
        }
    }

    const Song& song_;
    const std::string& where_;
    // The meter counts quarter notes, so 3 makes a bar of three quarters.
    const long barTicks_;
    // At tempo 120 a quarter note lasts 60 / 120 = 0.5 seconds, shared out over its ticks.
    const double secondsPerTick_;
    State state_;
    Pending pending_;
    long tick_ = 0;
    long steps_ = 0;
    std::vector<ScoreNote>* notes_ = nullptr;
};

}  // namespace

Song parseSong(std::string_view text, const std::string& where) {
    Song song;
    // Decides how a line without a keyword is read: as an instrument property, as music, or as an
    // error. Each keyword line sets it anew.
    enum class Block { None, Instrument, Body } block = Block::None;
    Instrument* instrument = nullptr;
    std::vector<Token>* body = nullptr;
    for (const SourceLine& line : splitSource(text)) {
        const auto& w = line.words;
        // Keywords are matched before the block is looked at, so a music line cannot begin with
        // one of these words standing alone.
        const std::string& key = w[0];
        auto expect = [&](size_t n) {
            if (w.size() - 1 != n)
                throw SourceError(where, line.number, "wrong number of values after '" + key + "'");
        };
        auto newName = [&](const std::string& name, bool taken) {
            if (!isName(name)) throw SourceError(where, line.number, "'" + name + "' is not a name");
            if (taken) throw SourceError(where, line.number, "'" + name + "' is defined twice");
        };
        if (key == "tempo") {
            expect(1);
            song.tempo = parseNumber(w[1], 20, 400, where, line.number);
            block = Block::None;
        } else if (key == "meter") {
            expect(1);
            song.meter = parseInt(w[1], 1, 16, where, line.number);
            block = Block::None;
        } else if (key == "instrument") {
            expect(1);
            newName(w[1], song.instruments.count(w[1]) > 0);
            instrument = &song.instruments[w[1]];
            block = Block::Instrument;
        } else if (key == "pattern") {
            expect(1);
            newName(w[1], song.patterns.count(w[1]) > 0);
            // Map elements stay where they are when others are added, so this pointer remains
            // valid while the following lines fill the body.
            body = &song.patterns[w[1]];
            block = Block::Body;
        } else if (key == "channel") {
            expect(2);
            bool taken = std::any_of(song.channels.begin(), song.channels.end(),
                                     [&](const Channel& c) { return c.name == w[1]; });
            newName(w[1], taken);
            song.channels.push_back({w[1], w[2], {}, line.number});
            // Adding a channel may move the earlier ones, so the pointer is taken after the
            // push_back; the previous body is complete by then.
            body = &song.channels.back().body;
            block = Block::Body;
        } else if (block == Block::Instrument) {
            if (key == "gate") {
                expect(1);
                instrument->gate = parseNumber(w[1], 0.01, 1, where, line.number);
            } else if (key == "freq") {
                expect(1);
                // Gives the instrument one pitch for its notes, whatever letter is written, which
                // suits drums.
                instrument->fixedFreq = parseNumber(w[1], 1, 100000, where, line.number);
            } else if (!applyVoiceKey(instrument->voice, w, where, line.number)) {
                throw SourceError(where, line.number, "unknown instrument property '" + key + "'");
            }
        } else if (block == Block::Body) {
            // Passes the whole line, as music is read character by character and spaces between
            // commands are optional in places.
            tokenize(line.text, line.number, where, *body);
        } else {
            throw SourceError(where, line.number, "unknown line '" + key + "'");
        }
    }
    if (song.channels.empty()) throw SourceError(where, 0, "no channels");
    return song;
}

Score expandSong(const Song& song, const std::string& where) {
    Score score;
    Expander expander(song, where);
    // -1 means that no channel has been expanded yet; 0 would not do, since a channel without
    // notes has that length.
    long length = -1;
    std::string first;
    const long barTicks = song.meter * kTicksPerWhole / 4;
    for (const Channel& channel : song.channels) {
        // Notes are appended channel by channel, so the score is not sorted by time across
        // channels.
        long ticks = expander.run(channel, score.notes);
        if (length < 0) {
            length = ticks;
            first = channel.name;
        } else if (ticks != length) {
            throw SourceError(where, channel.line,
                              "channel " + channel.name + " ends at " + describeTicks(ticks, barTicks) +
                                  ", channel " + first + " at " + describeTicks(length, barTicks));
        }
    }
    // Reached with 0 when the channels hold commands but no notes or rests.
    if (length <= 0) throw SourceError(where, 0, "the song is empty");
    score.length = length * 60.0 / song.tempo / (kTicksPerWhole / 4);
    if (score.length > kMaxSeconds) throw SourceError(where, 0, "the song is longer than ten minutes");
    return score;
}

std::vector<float> renderScore(const Score& score) {
    // Starts as silence of the score's exact length, rounded to the nearest sample.
    std::vector<float> out(static_cast<size_t>(std::llround(score.length * kSampleRate)), 0.0f);
    uint32_t seed = 1;
    // Seeds follow the order of the notes from 1 up, so rendering the same score again uses the
    // same seed for each note.
    for (const ScoreNote& note : score.notes) renderNote(note.instrument->voice, note.event, seed++, out);
    return out;
}

}  // namespace jvaudio
