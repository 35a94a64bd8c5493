// The cue sheet the sound systems load ("<name>.cues" in the asset folder):
// a "cuesheet 2" line; "bus NAME GAIN" lines naming the mix's groups and
// "category INDEX BUS" lines putting a category into one; then one cue a line:
// id, name, categories (comma separated, the first is the player it starts on
// and decides its bus), loop, volume, instance limit, file.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

namespace host {

struct CueSheetEntry {
    CueInfo info;                 // category = the first of categories
    std::vector<int> categories;  // each 0..6
    std::string file;             // relative to the sheet's folder, confined to it
};

// Parses the whole sheet; false with a message naming the line on the first
// malformed line (a sheet is content of ours: half a sheet hides mistakes).
bool parseCueSheet(const std::string& text, std::vector<CueSheetEntry>& out, std::string& error);

}  // namespace host
