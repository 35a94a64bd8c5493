// Renders the game's sounds from their text sources and writes the cue sheet.
//   jovarin_bake_audio --source assets/audio --out <asset dir> [--verbose]

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CueList.h"
#include "Patch.h"
#include "Pcm.h"
#include "Song.h"
#include "SourceText.h"

namespace fs = std::filesystem;
using namespace jvaudio;

namespace {

// Every cue is brought to the same gated loudness; the cue sheet's volumes
// then set the mix. The ceiling leaves headroom below full scale.
const double kTargetRms = std::pow(10.0, -17.0 / 20.0);
const double kCeiling = std::pow(10.0, -1.0 / 20.0);
// Music is the bed the effects cut through (the player ducks it under hits):
// baked 1.5 dB louder than the effects, with 0.5 dB more headroom for its
// peaks, which sound together with the effects'.
const double kMusicTargetRms = std::pow(10.0, -15.5 / 20.0);
const double kMusicCeiling = std::pow(10.0, -1.5 / 20.0);
double dB(double x) { return x > 0 ? 20.0 * std::log10(x) : -999.0; }

// Picks the effect or the song path by file extension and returns the samples before balancing;
// main measures them and applies the gain.
std::vector<float> renderCue(const Cue& cue, const fs::path& source) {
    const std::string where = source.string();
    if (source.extension() == ".sfx") {
        Patch patch = loadPatchFile(where);
        std::vector<float> sound = renderPatch(patch);
        // The cue list and the patch must agree on looping: foldLoop below needs a length, and a
        // one-shot has no use for one.
        if (cue.loop != (patch.period > 0))
            throw SourceError(
                where, 0,
                cue.loop ? "a looping cue needs a 'period'" : "'period' given for a cue that does not loop");
        if (!cue.loop) {
            trimSilentTail(sound);
            return sound;
        }
        // The period in seconds becomes a whole number of samples: 1.5 s gives 66150.
        std::vector<float> loop =
            foldLoop(sound, static_cast<size_t>(std::llround(patch.period * kSampleRate)));
        // Only looping effects are rotated; the song path below leaves the start where it is.
        rotateToQuietSeam(loop);
        return loop;
    }
    Song song = parseSong(readTextFile(source), where);
    Score score = expandSong(song, where);
    std::vector<float> sound = renderScore(score);
    if (!cue.loop) {
        trimSilentTail(sound);
        return sound;
    }
    // Music keeps its downbeat at the start and plays on across the loop
    // point; whatever rings past it is folded onto the start, so the seam is
    // as continuous as the music itself.
    return foldLoop(sound, static_cast<size_t>(std::llround(score.length * kSampleRate)));
}

fs::path sourceOf(const Cue& cue, const fs::path& dir) {
    fs::path sfx = dir / (cue.name + ".sfx");
    fs::path song = dir / (cue.name + ".song");
    bool hasSfx = fs::exists(sfx), hasSong = fs::exists(song);
    // Equal flags mean both sources exist or neither does, and either case leaves no single file
    // to render.
    if (hasSfx == hasSong)
        throw SourceError(
            (dir / "cues.txt").string(), 0,
            "cue " + cue.name + (hasSfx ? " has both a .sfx and a .song" : " has no .sfx or .song source"));
    return hasSfx ? sfx : song;
}

// Writes beside the target and renames at the end, so a failed write leaves an existing file at
// path as it was.
void writeText(const fs::path& path, const std::string& text) {
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The flush pushes buffered text out now, so a write error shows up here and not unnoticed
        // in the destructor. The enclosing block closes the stream before the rename, which
        // Windows needs.
        if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
            throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

// Exit code 2 marks a bad command line, while main returns 1 for a bake that failed.
int usage() {
    std::fprintf(stderr, "usage: jovarin_bake_audio --source DIR --out DIR [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path sourceDir, outDir;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc)
            sourceDir = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (arg == "--verbose")
            verbose = true;
        else
            return usage();
    }
    if (sourceDir.empty() || outDir.empty()) return usage();

    try {
        const fs::path listPath = sourceDir / "cues.txt";
        CueList list = parseCueList(readTextFile(listPath), listPath.string());

        std::set<std::string> used;
        for (const Cue& cue : list.cues) used.insert(sourceOf(cue, sourceDir).filename().string());
        for (const auto& entry : fs::directory_iterator(sourceDir)) {
            const fs::path& p = entry.path();
            if ((p.extension() == ".sfx" || p.extension() == ".song") && !used.count(p.filename().string()))
                throw SourceError(p.string(), 0, "is not listed in cues.txt");
        }

        fs::create_directories(outDir / "audio");
        for (const Cue& cue : list.cues) {
            std::vector<float> sound = renderCue(cue, sourceOf(cue, sourceDir));
            if (sound.empty()) throw SourceError(cue.name, 0, "renders to silence");
            const Level level = measureLevel(sound, kSampleRate);
            const bool music = sourceOf(cue, sourceDir).extension() == ".song";
            const double gain = music ? balanceGain(level, kMusicTargetRms, kMusicCeiling)
                                      : balanceGain(level, kTargetRms, kCeiling);
            writeWav(outDir / "audio" / (cue.name + ".wav"), toPcm16(sound, gain), kSampleRate);
            if (verbose)
                std::printf("%-22s %7.2f s  rms %6.1f dB  peak %6.1f dB  gain %+5.1f dB%s\n",
                            cue.name.c_str(), double(sound.size()) / kSampleRate, dB(level.gatedRms * gain),
                            dB(level.peak * gain), dB(gain),
                            level.gatedRms * gain < (music ? kMusicTargetRms : kTargetRms) * 0.99
                                ? "  (held down by its peak)"
                                : "");
        }
        writeText(outDir / (list.sheet + ".cues"), formatCueSheet(list));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jovarin_bake_audio: %s\n", e.what());
        return 1;
    }
    return 0;
}
