#pragma once
// A sound effect: layers of voices sounding together, read from a ".sfx" text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Voice.h"

namespace jvaudio {

struct Layer {
    Voice voice;
    double freqFrom = 440, freqTo = 0;     // Hz; freqTo 0 keeps the pitch
    double sweepTime = 0, sweepCurve = 1;  // glide time (0: the whole length) and shape
    double start = 0;                      // seconds after the effect starts
    double length = 0.1;                   // held seconds before the release
};

struct Patch {
    std::vector<Layer> layers;
    double transpose = 0;  // semitones applied to every layer
    double period = 0;     // seconds one turn of a looping effect lasts; 0 for one-shots
};

// Finds the patch a "like <file>" line names.
using PatchLoader = std::function<Patch(const std::string& file)>;

Patch parsePatch(std::string_view text, const std::string& where, const PatchLoader& loadLike);
Patch loadPatchFile(const std::string& path);

// The effect as played once, release tails included.
std::vector<float> renderPatch(const Patch& patch);

}  // namespace jvaudio
