// Icon baker: cuts a sprite out of the baked atlas and scales it by whole
// factors into square icons, so every size keeps the art's own pixels.
//
//   icon_baker ATLAS.png RECTS.txt OUTDIR NAME SIZE:RECT[+X,Y,W,H]...
//
// RECT is a name from the atlas rectangle list; +X,Y,W,H narrows it to a part
// (relative to the rectangle), for sizes too small for the whole sprite. The
// part is trimmed to its visible pixels, scaled by the largest whole factor
// that fits and centred. Writes OUTDIR/SIZExSIZE/apps/NAME.png.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../art/image.h"
#include "icon.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, icons::Rect> readRects(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::map<std::string, icons::Rect> rects;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name;
        icons::Rect r;
        if (ls >> name >> r.x >> r.y >> r.w >> r.h) rects[name] = r;
    }
    return rects;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: icon_baker ATLAS.png RECTS.txt OUTDIR NAME SIZE:RECT[+X,Y,W,H]...\n");
        return 2;
    }
    try {
        const art::Image atlas = art::readPng(argv[1]);
        const auto rects = readRects(argv[2]);
        const fs::path out = argv[3];
        const std::string name = argv[4];
        for (int i = 5; i < argc; ++i) {
            const icons::IconRequest request = icons::parseIconRequest(argv[i]);
            auto it = rects.find(request.rect);
            if (it == rects.end())
                throw std::runtime_error("no rectangle " + request.rect + " in " + argv[2]);
            const art::Image icon = icons::bake(atlas, it->second, request);
            const fs::path dir =
                out / (std::to_string(request.size) + "x" + std::to_string(request.size)) / "apps";
            fs::create_directories(dir);
            art::writePng((dir / (name + ".png")).string(), icon);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icon_baker: %s\n", e.what());
        return 1;
    }
    return 0;
}
