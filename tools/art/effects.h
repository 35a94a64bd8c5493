// Procedural pictures whose parameters live in the layout file: glows for
// additive blending (bolts, charge balls, hit marks, stars, flames, the heart),
// skies, the boot pattern, the town skyline and the scan-line strip.
#pragma once

#include "image.h"
#include "sources.h"

#include <map>
#include <string>

namespace art {

struct Params {
    std::map<std::string, std::string> kv;

    bool has(const std::string& k) const { return kv.count(k) != 0; }
    std::string str(const std::string& k, const std::string& def = "") const;
    double num(const std::string& k, double def) const;
    char colour(const std::string& k, char def) const;
};

// Draws frame `frame` of `frames` of generator `kind` into the w x h cell at (x, y).
void generate(const std::string& kind, Image& dst, int x, int y, int w, int h, int frame, int frames,
              const Params& p, const Palette& pal);

}  // namespace art
