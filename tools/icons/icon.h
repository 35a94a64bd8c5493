// Square icons from atlas sprites at whole scale factors.
#pragma once

#include <optional>
#include <string>

#include "../art/image.h"

namespace icons {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One icon: its size in pixels, the atlas rectangle and an optional part of it.
struct IconRequest {
    int size = 0;
    std::string rect;
    std::optional<Rect> part;
};

// Parses "SIZE:RECT" or "SIZE:RECT+X,Y,W,H"; throws std::invalid_argument.
IconRequest parseIconRequest(const std::string& text);

// The sprite (or its part) trimmed to its visible pixels, scaled by the
// largest whole factor that fits request.size and centred on a clear square.
// Throws std::runtime_error when the sprite is empty or does not fit once.
art::Image bake(const art::Image& atlas, const Rect& rect, const IconRequest& request);

}  // namespace icons
