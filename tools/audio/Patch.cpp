/*
 * Reads a sound effect from text and renders its layers into one buffer of samples. Loading a file
 * runs the parser with a callback that loads the file named by "like" in the same way, so patches
 * can build on one another. An inherited patch becomes the starting value, and the lines after it
 * add layers or change the patch-wide settings. Rendering turns each layer into a single note for
 * the voice code.
 */
#include "Patch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "SourceText.h"

namespace jvaudio {
namespace {

constexpr double kMaxSeconds = 30;

// Expresses a frequency glide as a bend in semitones: 440 to 880 gives 12 * log2(2) = 12, and 880
// to 440 gives -12. A layer with freqTo 0 keeps the bend set in its voice; otherwise the glide
// replaces it.
Voice finalVoice(const Layer& layer) {
    Voice v = layer.voice;
    if (layer.freqTo > 0) {
        v.bendFrom = 0;
        v.bendTo = 12.0 * std::log2(layer.freqTo / layer.freqFrom);
        v.bendTime = layer.sweepTime > 0 ? layer.sweepTime : layer.length;
        v.bendCurve = layer.sweepCurve;
    }
    return v;
}

Patch loadPatchNested(const std::filesystem::path& path, int depth) {
    // Circles are caught by depth alone: the first file has depth 0, so a chain of nine files
    // loads and a tenth throws.
    if (depth > 8) throw SourceError(path.string(), 0, "'like' goes round in a circle");
    // A "like" name is resolved against the folder of the file that contains it, not the working
    // directory.
    auto loader = [&](const std::string& file) {
        return loadPatchNested(path.parent_path() / file, depth + 1);
    };
    return parsePatch(readTextFile(path), path.string(), loader);
}

}  // namespace

Patch parsePatch(std::string_view text, const std::string& where, const PatchLoader& loadLike) {
    Patch patch;
    Layer* layer = nullptr;
    bool seenOwn = false;
    for (const SourceLine& line : splitSource(text)) {
        const auto& w = line.words;
        const std::string& key = w[0];
        // Indexes count the key as word 0, so num(1, ...) reads the first value; expect has to run
        // first to make sure that word exists.
        auto num = [&](size_t i, double lo, double hi) {
            return parseNumber(w[i], lo, hi, where, line.number);
        };
        auto expect = [&](size_t lo, size_t hi) {
            if (w.size() - 1 < lo || w.size() - 1 > hi)
                throw SourceError(where, line.number, "wrong number of values after '" + key + "'");
        };
        if (key == "like") {
            expect(1, 1);
            if (seenOwn) throw SourceError(where, line.number, "'like' must come first");
            // Replaces the whole patch but leaves layer null, so inherited layers cannot be
            // edited: a property needs a new 'layer' line before it.
            patch = loadLike(w[1]);
            seenOwn = true;
        } else if (key == "transpose") {
            expect(1, 1);
            // Adds to the inherited value, so 5 from the "like" file and 2 here make 7, whereas
            // period below replaces what was inherited.
            patch.transpose += num(1, -48, 48);
            seenOwn = true;
        } else if (key == "period") {
            expect(1, 1);
            patch.period = num(1, 0.01, kMaxSeconds);
            seenOwn = true;
        } else if (key == "layer") {
            expect(0, 0);
            if (patch.layers.size() >= 16) throw SourceError(where, line.number, "at most 16 layers");
            patch.layers.emplace_back();
            // Taken again after each emplace_back, since growing the vector may move the layers
            // and leave the old pointer dangling.
            layer = &patch.layers.back();
            seenOwn = true;
        } else if (!layer) {
            throw SourceError(where, line.number, "'" + key + "' outside a layer (start one with 'layer')");
        } else if (key == "freq") {
            expect(1, 2);
            layer->freqFrom = num(1, 1, 100000);
            layer->freqTo = w.size() > 2 ? num(2, 1, 100000) : 0;
        } else if (key == "sweep") {
            expect(1, 2);
            layer->sweepTime = num(1, 0, kMaxSeconds);
            layer->sweepCurve = w.size() > 2 ? num(2, 0.05, 20) : 1.0;
        } else if (key == "start") {
            expect(1, 1);
            layer->start = num(1, 0, kMaxSeconds);
        } else if (key == "length") {
            expect(1, 1);
            layer->length = num(1, 0, kMaxSeconds);
        } else if (!applyVoiceKey(layer->voice, w, where, line.number)) {
            throw SourceError(where, line.number, "unknown property '" + key + "'");
        }
    }
    if (patch.layers.empty()) throw SourceError(where, 0, "no layers");
    return patch;
}

Patch loadPatchFile(const std::string& path) { return loadPatchNested(path, 0); }

std::vector<float> renderPatch(const Patch& patch) {
    std::vector<float> out;
    // Twelve semitones double the frequency. Shifting freqFrom is enough for a glide too, because
    // its bend is relative to the starting pitch.
    const double shift = std::pow(2.0, patch.transpose / 12.0);
    // Seeds count up from 1 in layer order, so layers get different seeds and a repeated render
    // gets the same ones.
    uint32_t seed = 1;
    for (const Layer& layer : patch.layers) {
        NoteEvent note{layer.start, layer.length, layer.freqFrom * shift, 1.0};
        renderNote(finalVoice(layer), note, seed++, out);
    }
    return out;
}

}  // namespace jvaudio
