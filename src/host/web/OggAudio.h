// The browser build ships its sounds as Ogg Vorbis; the cue sheet's player
// reads PCM WAVE. These turn one into the other in the page's memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class System;

// 16-bit PCM of an Ogg Vorbis file as a RIFF WAVE file; false when the bytes
// are not Vorbis.
bool oggToWav(const std::string& ogg, std::string& wav);
// Each X.ogg of the folder becomes X.wav beside it (the .ogg is removed);
// returns how many. Failures are logged and skipped.
int decodeOggFolder(const std::string& dir, System* log);

}  // namespace host
