#pragma once
// Music written as text (".song"): a tempo, instruments made of voices, and
// channels of notes in a compact notation. See assets/audio/README.md.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Voice.h"

namespace jvaudio {

struct Instrument {
    Voice voice;
    double gate = 0.9;     // share of each note's length that is held
    double fixedFreq = 0;  // Hz; when set the notes' pitches are ignored (drums)
};

// One element of a channel or pattern body.
struct Token {
    char op = 0;       // 'n' note, 'r' rest, '^' tie, or the command character
    int value = 0;     // note: semitone from C; o/v/q/k: the number; ']': repeat count
    int ticks = 0;     // n, r, ^, l: length in ticks, 0 = the current default
    std::string name;  // '@' instrument, '*' pattern
    int line = 0;
};

struct Channel {
    std::string name;
    std::string instrument;
    std::vector<Token> body;
    int line = 0;
};

struct Song {
    double tempo = 120;  // quarter notes per minute
    int meter = 4;       // quarter notes per bar
    std::map<std::string, Instrument> instruments;
    std::map<std::string, std::vector<Token>> patterns;
    std::vector<Channel> channels;
};

struct ScoreNote {
    NoteEvent event;
    const Instrument* instrument = nullptr;
};

// A song laid out in time.
struct Score {
    double length = 0;  // seconds; a looping song wraps here
    std::vector<ScoreNote> notes;
};

constexpr int kTicksPerWhole = 192;

Song parseSong(std::string_view text, const std::string& where);
// Lays the channels out; throws when bars are miscounted or channels differ in length.
Score expandSong(const Song& song, const std::string& where);
// The notes mixed, tails running past the length.
std::vector<float> renderScore(const Score& score);

}  // namespace jvaudio
