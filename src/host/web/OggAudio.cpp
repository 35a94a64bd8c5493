/*
 * Turns Ogg Vorbis into 16-bit PCM WAVE, one buffer at a time or for a whole folder. The folder
 * pass lists the names first, then reads, converts, writes and removes file by file.
 */
#include "host/web/OggAudio.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/Host.h"

// Declared by hand because the decoder is built separately as C. It allocates the sample buffer
// with malloc, and the caller frees it.
extern "C" int stb_vorbis_decode_memory(const unsigned char* mem, int len, int* channels, int* sample_rate,
                                        short** output);

namespace host {

namespace {

// Low byte first, as RIFF wants: 36 is written as 24 00 00 00 in hex.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}

}  // namespace

bool oggToWav(const std::string& ogg, std::string& wav) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(ogg.data()), int(ogg.size()),
                                          &channels, &rate, &pcm);
    // Only mono and stereo are accepted. On failure wav is left as it was.
    if (frames < 0 || !pcm || channels < 1 || channels > 2) {
        std::free(pcm);
        return false;
    }
    // frames counts samples per channel, so 1000 stereo frames take 1000 * 2 * 2 = 4000 bytes.
    uint32_t bytes = uint32_t(frames) * uint32_t(channels) * 2;
    wav.clear();
    wav.reserve(44 + bytes);
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    put32(wav, 36 + bytes);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, uint16_t(channels));
    put32(wav, uint32_t(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(wav, uint32_t(rate) * uint32_t(channels) * 2);
    put16(wav, uint16_t(channels * 2));
    put16(wav, 16);
    wav += "data";
    put32(wav, bytes);
    wav.append(reinterpret_cast<const char*>(pcm), bytes);  // wasm is little-endian, as WAVE is
    std::free(pcm);
    return true;
}

int decodeOggFolder(const std::string& dir, System* log) {
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    // Names are collected and the folder closed before files are added or removed in it, so the
    // listing is not changed while it is read.
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".ogg") == 0) names.push_back(n);
    }
    closedir(d);
    int done = 0;
    for (const auto& n : names) {
        std::string path = dir + "/" + n;
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string wav;
        if (!oggToWav(ss.str(), wav)) {
            if (log) log->log("sound: " + path + " is not Ogg Vorbis");
            continue;
        }
        std::string out = path.substr(0, path.size() - 4) + ".wav";
        // The temporary stream closes at the end of this statement, before the source is removed.
        std::ofstream(out, std::ios::binary).write(wav.data(), std::streamsize(wav.size()));
        std::remove(path.c_str());
        ++done;
    }
    return done;
}

}  // namespace host
