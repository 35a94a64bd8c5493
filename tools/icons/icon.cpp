/*
 * Turns a command-line icon request into a checked IconRequest, then cuts that sprite out of the
 * atlas and enlarges it onto a square canvas. The caller looks up the parsed rectangle name itself
 * and passes the resulting Rect to bake together with the same request. Malformed text throws
 * std::invalid_argument, while a request that doesn't suit the atlas throws std::runtime_error.
 */
#include "icon.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace icons {

namespace {

// Succeeds only when the whole string is one number: "12x", " 12" and "+12" fail, and so does a
// value too large for int.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

IconRequest parseIconRequest(const std::string& text) {
    const auto bad = [&] {
        return std::invalid_argument("bad icon \"" + text + "\" (want SIZE:RECT or SIZE:RECT+X,Y,W,H)");
    };
    IconRequest s;
    const auto colon = text.find(':');
    if (colon == std::string::npos || !parseInt(text.substr(0, colon), s.size) || s.size < 1 || s.size > 4096)
        throw bad();
    std::string rest = text.substr(colon + 1);
    const auto plus = rest.find('+');
    s.rect = rest.substr(0, plus);
    if (s.rect.empty()) throw bad();
    if (plus != std::string::npos) {
        Rect p;
        int* fields[] = {&p.x, &p.y, &p.w, &p.h};
        std::string nums = rest.substr(plus + 1);
        // The first three numbers must be followed by a comma and the fourth must not, so "1,2,3"
        // fails at i = 2 and a fifth number fails at i = 3.
        for (int i = 0; i < 4; ++i) {
            const auto comma = nums.find(',');
            if ((i < 3) != (comma != std::string::npos)) throw bad();
            if (!parseInt(nums.substr(0, comma), *fields[i])) throw bad();
            nums = i < 3 ? nums.substr(comma + 1) : std::string();
        }
        // Negative offsets are refused here because bake compares a part only with the right and
        // bottom edges of its rectangle.
        if (p.x < 0 || p.y < 0 || p.w < 1 || p.h < 1) throw bad();
        s.part = p;
    }
    return s;
}

art::Image bake(const art::Image& atlas, const Rect& rect, const IconRequest& request) {
    Rect r = rect;
    if (request.part) {
        const Rect& p = *request.part;
        if (p.x + p.w > rect.w || p.y + p.h > rect.h)
            throw std::runtime_error("the part of " + request.rect + " lies outside its " +
                                     std::to_string(rect.w) + "x" + std::to_string(rect.h) + " rectangle");
        r = {rect.x + p.x, rect.y + p.y, p.w, p.h};
    }
    if (r.x < 0 || r.y < 0 || r.x + r.w > atlas.w || r.y + r.h > atlas.h)
        throw std::runtime_error(request.rect + " lies outside the atlas");
    // Trim to the visible pixels so the figure, not its cell, fills the icon.
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = r.x - 1, y1 = r.y - 1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (atlas.at(x, y).a != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < x0) throw std::runtime_error(request.rect + " has no visible pixels");
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Whole division rounds down: a 10x14 figure in a 32 pixel icon gives min(3, 2) = 2, hence a
    // 20x28 picture at offset 6,2.
    const int k = std::min(request.size / w, request.size / h);
    if (k < 1)
        throw std::runtime_error(request.rect + " is " + std::to_string(w) + "x" + std::to_string(h) +
                                 ", larger than a " + std::to_string(request.size) +
                                 " pixel icon; give a part of it for this size");
    art::Image icon(request.size, request.size);
    const int ox = (request.size - k * w) / 2, oy = (request.size - k * h) / 2;
    for (int y = 0; y < k * h; ++y)
        for (int x = 0; x < k * w; ++x) icon.at(ox + x, oy + y) = atlas.at(x0 + x / k, y0 + y / k);
    return icon;
}

}  // namespace icons
