// Feeds arbitrary text to the song, effect and cue-list readers. The first
// byte picks the reader; errors must come out as SourceError, never as a crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CueList.h"
#include "Patch.h"
#include "Song.h"
#include "SourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0: {
                jvaudio::Song song = jvaudio::parseSong(text, "fuzz.song");
                jvaudio::expandSong(song, "fuzz.song");
                break;
            }
            case 1:
                jvaudio::parsePatch(text, "fuzz.sfx", [](const std::string&) -> jvaudio::Patch {
                    throw jvaudio::SourceError("fuzz.sfx", 0, "no like files here");
                });
                break;
            default:
                jvaudio::formatCueSheet(jvaudio::parseCueList(text, "cues.txt"));
                break;
        }
    } catch (const jvaudio::SourceError&) {
    }
    return 0;
}
