#pragma once
// The list of cues the cue sheet is made from (assets/audio/cues.txt) and the
// baked cue sheet it becomes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jvaudio {

constexpr int kCategoryCount = 7;

struct Cue {
    int id = 0;
    std::string name;             // also the name of its source and of its WAV file
    std::vector<int> categories;  // the first one chooses the player
    bool loop = false;
    double volume = 1;
    int limit = 0;  // most instances sounding at once; 0: no limit
};

// A group of categories mixed with one gain: music, effects, interface.
struct Bus {
    std::string name;
    double gain = 1;
};

struct CueList {
    std::string sheet;  // the cue sheet's asset name
    std::vector<Bus> buses;
    std::vector<std::pair<int, std::string>> categories;  // category index, its bus
    std::vector<Cue> cues;
};

CueList parseCueList(std::string_view text, const std::string& where);

// The cue sheet text: one line per cue, as documented in assets/audio/README.md.
std::string formatCueSheet(const CueList& list);

}  // namespace jvaudio
