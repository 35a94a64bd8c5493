/*
 * Draws procedural pictures into one cell of a larger image, steered by text parameters looked up
 * by key. The light effects build their shapes first, then hand paint a function giving the
 * intensity at a point in the cell, and shade turns that number into a palette colour and alpha.
 * The sky, boot pattern, skyline and scan lines pick palette colours themselves. Pixels are
 * replaced, not blended, so a maximum or the drawing order settles overlaps. A drawer that uses
 * chance takes its numbers from one seeded sequence, so adding or dropping a draw changes the
 * later ones.
 */
#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace art {

// The default stands in for a missing key, not for an empty value: a key that is present with no
// text returns the empty string.
std::string Params::str(const std::string& k, const std::string& def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
}

// std::stod reads the leading number and ignores what follows, so "7px" gives 7. A value that
// doesn't start with a number throws instead of falling back to the default.
double Params::num(const std::string& k, double def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : std::stod(it->second);
}

// An empty value is rejected like a long one, since a palette key is exactly one char. Whether
// that char exists in the palette is checked later, by Palette::get.
char Params::colour(const std::string& k, char def) const {
    auto it = kv.find(k);
    if (it == kv.end()) return def;
    if (it->second.size() != 1) throw std::runtime_error("colour parameter " + k + " must be one palette char");
    return it->second[0];
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator so the bake is identical on every machine.
struct Rng {
    // Must not become zero: the shifts and xors in next() would then return zero for good. The
    // added constant in the constructor keeps seed 0 away from that state.
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) { next(); }
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so
    // the result stays below 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }  // [0, 1)
    double range(double a, double b) { return a + (b - a) * unit(); }
    // Gives 0 to n - 1 for a positive n. With n of 0 it returns 0 but still uses up one draw.
    int pick(int n) { return static_cast<int>(unit() * n); }
};

// One colour per intensity band, from the brightest to the faint outer light; shade chooses
// between them.
struct Glow {
    Rgba core, mid, glow;
};

// The chars passed in are defaults that the keys "core", "mid" and "glow" override. A char the
// palette lacks throws here, before a pixel is drawn.
Glow glowOf(const Params& p, const Palette& pal, char core, char mid, char glow) {
    return {pal.get(p.colour("core", core)), pal.get(p.colour("mid", mid)), pal.get(p.colour("glow", glow))};
}

// Intensity t in [0, 1] to a palette colour: a solid core and middle band, then
// the outer colour fading to transparent. Only the alpha leaves the palette.
Rgba shade(const Glow& g, double t) {
    // There is no upper limit on t, so callers may pass more than 1 to widen the solid core.
    if (t >= 0.8) return g.core;
    if (t >= 0.5) return g.mid;
    // The fade runs from t = 0.5 down to 0: at t = 0.25 the ratio is 0.5, and 0.5 to the power 1.5
    // gives an alpha of about 90. Negative t is raised to 0 first, because a fractional power of a
    // negative number is NaN.
    const double a = 255.0 * std::pow(std::max(0.0, t) / 0.5, 1.5);
    // Cuts off the barely visible rim, below t of about 0.04. The returned colour has alpha 0,
    // which paint skips.
    if (a < 6) return {};
    Rgba c = g.glow;
    c.a = static_cast<std::uint8_t>(std::min(255.0, a));
    return c;
}

// Distance from point p to the segment a-b, found by projecting p on the line and limiting the
// result to the segment. For p (3, 4), a (0, 0) and b (10, 0), t is 0.3 and the distance is 4.
double segDist(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    const double l2 = vx * vx + vy * vy;
    // Limiting t makes points beyond an end measure to that end, which rounds the stroke caps. A
    // segment of zero length uses t = 0, so it counts as a point and nothing is divided by zero.
    const double t = l2 > 0 ? std::clamp((wx * vx + wy * vy) / l2, 0.0, 1.0) : 0.0;
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

// A line through the points in order. Its light reaches zero at radius pixels from the line and
// peaks at strength on it.
struct Stroke {
    std::vector<std::pair<double, double>> pts;
    double radius, strength;
};

// Uses the nearest segment, so joints don't get brighter where two segments meet. A stroke with a
// single point has no segment and gives 0.
double strokeIntensity(const Stroke& s, double x, double y) {
    double d = 1e9;
    for (size_t i = 1; i < s.pts.size(); ++i)
        d = std::min(d, segDist(x, y, s.pts[i - 1].first, s.pts[i - 1].second, s.pts[i].first, s.pts[i].second));
    // Squaring keeps the bright centre thin: with radius 7 and strength 1, a distance of 3.5 gives
    // 0.25, and the core colour needs a distance below about 0.74.
    const double t = std::max(0.0, 1.0 - d / s.radius);
    return t * t * s.strength;
}

// A jagged arc from (x0, y0) heading at `angle` for `len` pixels.
Stroke jagged(Rng& r, double x0, double y0, double angle, double len, double step, double wobble, double radius,
              double strength) {
    Stroke s{{{x0, y0}}, radius, strength};
    double x = x0, y = y0, a = angle;
    // Measures the length along the path, not the straight distance from the start. The last step
    // is not shortened, so the arc can run past len by up to 1.4 steps.
    for (double done = 0; done < len;) {
        const double st = r.range(step * 0.6, step * 1.4);
        // The wobble is applied to the original heading, not to the previous one, so the arc
        // zigzags but holds its overall direction.
        a = angle + r.range(-wobble, wobble);
        x += std::cos(a) * st;
        y += std::sin(a) * st;
        done += st;
        s.pts.push_back({x, y});
    }
    return s;
}

// The intensity function receives coordinates local to the cell; x0 and y0 are added only when the
// pixel is written.
void paint(Image& dst, int x0, int y0, int w, int h, const Glow& g, auto&& intensity) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The half pixel samples at the pixel centre, which keeps shapes centred on w / 2 and
            // h / 2 symmetrical.
            const Rgba c = shade(g, intensity(x + 0.5, y + 0.5));
            // Fully transparent results are skipped, so what the image already holds there is
            // kept.
            if (c.a) dst.set(x0 + x, y0 + y, c);
        }
}

// Mixes the frame number into the seed so that a drawer gets a new shape per frame: seed 1 gives
// 7919 for frame 0 and 112648 for frame 1.
std::uint64_t seedOf(const Params& p, int frame) {
    return static_cast<std::uint64_t>(p.num("seed", 1)) * 7919u + static_cast<std::uint64_t>(frame) * 104729u;
}

// Lightning hanging from the top centre of its cell down to the bottom.
void bolt(Image& dst, int x0, int y0, int w, int h, int frame, const Params& p, const Palette& pal) {
    Rng r(seedOf(p, frame));
    const Glow g = glowOf(p, pal, 'W', 'C', 'c');
    const double radius = p.num("radius", 7), swing = p.num("swing", 9);
    Stroke main{{{w / 2.0, 0.0}}, radius, 1.0};
    double x = w / 2.0;
    for (double y = 0; y < h;) {
        // Limiting y to h puts the last point exactly on the bottom edge, which also ends the
        // loop.
        y = std::min<double>(h, y + r.range(8, 24));
        x = std::clamp(x + r.range(-swing, swing), radius * 0.8, w - radius * 0.8);
        main.pts.push_back({x, y});
    }
    std::vector<Stroke> forks;
    const int nf = static_cast<int>(p.num("forks", 3));
    for (int i = 0; i < nf; ++i) {
        // Picks a point between the two ends: with 6 points the index runs from 1 to 4. Forks
        // therefore don't start at the very top or at the tip.
        const auto& at = main.pts[1 + r.pick(static_cast<int>(main.pts.size()) - 2)];
        // Sends the fork towards the middle of the cell, where there is room. Since y grows
        // downwards, kPi / 2 points down, and a smaller angle leans right.
        const double dir = at.first < w / 2.0 ? 1 : -1;
        forks.push_back(jagged(r, at.first, at.second, kPi / 2 - dir * r.range(0.3, 0.9), r.range(14, 40), 6, 0.6,
                               radius * 0.6, 0.85));
    }
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        double t = strokeIntensity(main, px, py);
        for (auto& f : forks) t = std::max(t, strokeIntensity(f, px, py));
        // Full brightness holds until 24 pixels above the bottom, then falls to 0.6 at the edge;
        // 12 pixels above it the factor is 0.8.
        const double tail = std::min(1.0, (h - py) / 24.0);  // the tip thins out
        return t * (0.6 + 0.4 * tail);
    });
}

// Charge ball: a soft sphere of light with crackling arcs that change per frame.
void orb(Image& dst, int x0, int y0, int w, int h, int frame, const Params& p, const Palette& pal) {
    Rng r(seedOf(p, frame));
    const Glow g = glowOf(p, pal, 'W', 'C', 'c');
    const double cx = w / 2.0, cy = h / 2.0;
    // The sphere breathes a little from frame to frame; arcs are spread round it.
    const double R = p.num("radius", 24) + (frame % 2 ? 2 : 0) - (frame == 2 ? 2 : 0);
    // At the default radius, R is 24, 26, 22 and 26 on frames 0 to 3, and the arc lengths below
    // scale with it.
    std::vector<Stroke> arcs;
    const int n = static_cast<int>(p.num("arcs", 5));
    const double turn = r.range(0, 2 * kPi);
    for (int i = 0; i < n; ++i) {
        // Even spacing plus a small jitter: five arcs lie about 1.26 radians apart, so a shift of
        // 0.4 either way can't make neighbours swap places.
        const double a = turn + 2 * kPi * i / n + r.range(-0.4, 0.4);
        arcs.push_back(jagged(r, cx + std::cos(a) * 6, cy + std::sin(a) * 6, a, r.range(R * 0.55, R * 1.05), 4, 0.7,
                              3.0, 0.85));
    }
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        const double d = std::hypot(px - cx, py - cy);
        // The factor 1.2 lifts the centre over the core threshold, so at R = 24 the solid core is
        // about 6.6 pixels in radius.
        double t = std::pow(std::max(0.0, 1.0 - d / R), 1.25) * 1.2;
        // Takes the larger value instead of adding, so arcs stay visible over the dim rim without
        // swelling the bright centre.
        for (auto& s : arcs) t = std::max(t, strokeIntensity(s, px, py));
        return t;
    });
}

// Hit mark: a flash with rays that widens into a ring over the frames.
void burst(Image& dst, int x0, int y0, int w, int h, int frame, int frames, const Params& p, const Palette& pal) {
    // The frame is left out of the seed on purpose: rays keep their angles and relative lengths
    // through the animation, and only the phase ph moves them.
    Rng r(static_cast<std::uint64_t>(p.num("seed", 3)));
    const Glow g = glowOf(p, pal, 'W', 'Y', 'y');
    // The phase ends at exactly 1 on the last frame and doesn't start at 0: four frames give 0.25,
    // 0.5, 0.75 and 1.
    const double ph = (frame + 1.0) / frames, cx = w / 2.0, cy = h / 2.0;
    const int rays = static_cast<int>(p.num("rays", 8));
    std::vector<double> ang(rays), len(rays);
    for (int i = 0; i < rays; ++i) {
        ang[i] = 2 * kPi * i / rays + r.range(-0.2, 0.2);
        len[i] = r.range(0.7, 1.0);
    }
    // The flash shrinks while the ring grows and the whole mark dims. From ph 0.25 to 1, coreR
    // goes from 7.5 to 1.5, ringR from 5.75 to 14 and fade from about 0.89 to 0.55.
    const double coreR = 8 * (1 - ph) + 1.5, ringR = 3 + 11 * ph, fade = 1.0 - 0.45 * ph;
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        const double dx = px - cx, dy = py - cy, d = std::hypot(dx, dy);
        double t = std::max(0.0, 1.0 - d / coreR);
        // A ring 2.2 pixels wide to either side. Its peak of 0.75 stays under the 0.8 threshold,
        // so it doesn't take the core colour.
        t = std::max(t, std::max(0.0, 1.0 - std::abs(d - ringR) / 2.2) * 0.75);
        for (int i = 0; i < rays; ++i) {
            // Turns the offset from the centre into the ray's own axes: distance along it and
            // distance to its side.
            const double along = dx * std::cos(ang[i]) + dy * std::sin(ang[i]);
            const double across = std::abs(-dx * std::sin(ang[i]) + dy * std::cos(ang[i]));
            const double reach = (5 + 10 * ph) * len[i];
            // The test for a positive along stops a ray from showing on the opposite side too.
            // Beyond 1.8 pixels sideways the product is negative, and the maximum drops it.
            if (along > 0 && along < reach) t = std::max(t, (1 - across / 1.8) * (1 - along / reach) * 1.1);
        }
        return t * fade;
    });
}

// Four-pointed sparkle.
void sparkle(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    const Glow g = glowOf(p, pal, 'W', 'Y', 'y');
    // Arms stop one pixel short of the nearest cell edge. Neither a frame nor a random number
    // enters, so the picture is the same on all frames.
    const double cx = w / 2.0, cy = h / 2.0, arm = std::min(w, h) / 2.0 - 1;
    // Intensity of a tapering double-ended ray, using absolute offsets so that one call covers
    // both directions.
    auto ray = [&](double along, double across, double reach, double thick) {
        along = std::abs(along);
        across = std::abs(across);
        // Past the tip the taper turns negative and would spoil the divisor below, so this has to
        // come first. At the tip itself the 0.35 still keeps the divisor above zero.
        if (along > reach) return 0.0;
        return std::max(0.0, 1 - across / (thick * (1 - along / reach) + 0.35)) * (1 - along / reach);
    };
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        const double dx = px - cx, dy = py - cy;
        double t = std::max(ray(dx, dy, arm, 2.2), ray(dy, dx, arm, 2.2));
        // Rotates the axes by 45 degrees (0.7071 is about 1 / sqrt 2), so the same ray function
        // draws the shorter, dimmer diagonals.
        const double u = (dx + dy) * 0.7071, v = (dx - dy) * 0.7071;
        t = std::max({t, 0.7 * ray(u, v, arm * 0.5, 1.4), 0.7 * ray(v, u, arm * 0.5, 1.4)});
        t = std::max(t, 1.0 - std::hypot(dx, dy) / 4.5);
        return t * 1.1;
    });
}

// Flickering flame, base at the bottom of the cell.
void flame(Image& dst, int x0, int y0, int w, int h, int frame, const Params& p, const Palette& pal) {
    Rng r(seedOf(p, frame));
    const Glow g = glowOf(p, pal, 'Y', 'y', 'r');
    // Leaves 3 pixels free at both ends: v is 0 at h - 3 and reaches 1 at 3 pixels from the top.
    const double phase = r.range(0, 2 * kPi), base = h - 3.0, tall = h - 6.0, half = w * 0.3;
    const double tongue = r.range(-4, 4);
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        const double v = (base - py) / tall;  // 0 at the base, 1 at the tip
        if (v < -0.15 || v > 1) return 0.0;
        const double vv = std::max(0.0, v);
        // Both terms grow with height, so the base stands still while the tip waves. The tongue
        // term is squared and bends mostly the upper part.
        const double sway = std::sin(vv * 5.5 + phase) * 2.2 * vv + tongue * vv * vv;
        // Below the base the width shrinks quickly, to a quarter at v = -0.15, which rounds the
        // bottom. The added 0.5 keeps the division below valid at the tip, where the square root
        // is 0.
        const double width = half * std::sqrt(std::max(0.0, 1 - vv)) * (v < 0 ? 1 + v * 5 : 1) + 0.5;
        const double dx = std::abs(px - w / 2.0 - sway);
        // Along the middle the light drops from 1.15 at the base to 0.35 at the tip, so the core
        // colour ends at about 44 percent of the height and the middle band at about 81.
        const double t = (1 - dx / width) * (1.15 - 0.8 * vv);
        return std::max(0.0, t);
    });
}

// A heart of light for the meeting of the two players.
void heartGlow(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    const Glow g = glowOf(p, pal, 'W', 'P', 'p');
    const double scale = std::min(w, h) * 0.36;
    // Row-major mask of the pixels inside the heart; the searches below read it by y * w + x.
    std::vector<char> in(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Centres the curve slightly below the middle of the cell. Y is negated because image
            // rows grow downwards and the formula expects up to be positive.
            const double X = (x + 0.5 - w / 2.0) / scale, Y = -(y + 0.5 - h * 0.55) / scale;
            const double a = X * X + Y * Y - 1;
            // Implicit heart curve: zero or less is inside. At the origin a is -1, so the value is
            // -1 and the pixel counts as inside.
            in[static_cast<size_t>(y) * w + x] = a * a * a - X * X * Y * Y * Y <= 0;
        }
    // Distance to the closest pixel whose mask equals want, or 1e9 if there is none. It scans the
    // whole cell per call and is called about once or twice per pixel, so the cost grows with the
    // square of the area.
    auto nearest = [&](int x, int y, bool want) {
        double best = 1e9;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (static_cast<bool>(in[static_cast<size_t>(j) * w + i]) == want)
                    best = std::min(best, std::hypot(i - x, j - y));
        return best;
    };
    std::vector<double> depth(in.size(), 0.0);
    // Starts at 1 so an empty or very thin shape doesn't make the later division use 0.
    double deepest = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (in[static_cast<size_t>(y) * w + x])
                deepest = std::max(deepest, depth[static_cast<size_t>(y) * w + x] = nearest(x, y, false));
    // With the default share of 0.45 the core colour begins at 55 percent of the greatest depth:
    // if that is 20 pixels, at 11 pixels from the edge.
    const double glowR = p.num("radius", 9), core = p.num("core_share", 0.45);
    paint(dst, x0, y0, w, h, g, [&](double px, double py) {
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        // Inside: rose, turning white over the inner `core` share of the depth.
        if (in[static_cast<size_t>(y) * w + x])
            return 0.52 + 0.28 * std::min(1.0, depth[static_cast<size_t>(y) * w + x] / (deepest * (1 - core)));
        // Stays below 0.5, so the halo uses just the fading outer colour. With radius 9, a pixel
        // at distance 1 gets about 0.42.
        return 0.5 * std::pow(std::max(0.0, 1 - nearest(x, y, true) / glowR), 1.5);
    });
}

// Thresholds 0 to 15, one of each, scattered so that a partial mix looks even instead of forming
// lines.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Vertical gradient through palette colours, ordered-dithered, with optional stars and clouds.
void sky(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    // Pairs of position from 0 to 1 and palette char. They must be given from top to bottom, as
    // the search below walks forward and doesn't sort.
    std::vector<std::pair<double, char>> stops;
    std::istringstream in(p.str("stops"));
    for (std::string s; std::getline(in, s, ',');) {
        auto colon = s.find(':');
        if (colon != 1) throw std::runtime_error("sky stop must be <char>:<percent>: " + s);
        stops.push_back({std::stod(s.substr(2)) / 100.0, s[0]});
    }
    if (stops.empty()) throw std::runtime_error("sky needs stops");
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom row; a single row uses 0 to avoid dividing
        // by zero.
        const double v = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
        size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].first < v) ++k;
        // Above the first stop and below the last one b stays equal to a, so those rows are one
        // solid colour.
        char a = stops[k].second, b = a;
        double f = 0;
        if (k + 1 < stops.size() && v > stops[k].first) {
            b = stops[k + 1].second;
            f = (v - stops[k].first) / std::max(1e-9, stops[k + 1].first - stops[k].first);
        }
        // Halfway between two stops f * 16 is 8, which beats thresholds 0 to 7, so 8 of 16 pixels
        // take the next colour. At f = 1 all of them do.
        for (int x = 0; x < w; ++x) dst.set(x0 + x, y0 + y, pal.get(f * 16 > kBayer[y % 4][x % 4] + 0.5 ? b : a));
    }
    // Clouds and stars share this sequence, so changing the number of clouds also moves the stars.
    Rng r(static_cast<std::uint64_t>(p.num("seed", 5)));
    const int clouds = static_cast<int>(p.num("clouds", 0));
    // Both colours are looked up even when no clouds are asked for, so the palette must hold them
    // in any case.
    const Rgba cloud = pal.get(p.colour("cloud", 'W')), cloudShade = pal.get(p.colour("cloudshade", 'G'));
    for (int i = 0; i < clouds; ++i) {
        const double cx = r.range(0, w), cy = r.range(h * 0.05, h * p.num("cloudtop", 0.6)), rx = r.range(10, 26);
        const int puffs = 3 + r.pick(3);
        std::vector<std::array<double, 3>> blobs;
        for (int k = 0; k < puffs; ++k) blobs.push_back({cx + r.range(-rx, rx), cy + r.range(-3, 2), r.range(4, 8)});
        for (int y = 0; y < h; ++y)
            for (int x = -w; x < 2 * w; ++x) {
                double best = 0;
                for (auto& bl : blobs) best = std::max(best, 1 - std::hypot(x - bl[0], (y - bl[1]) * 1.6) / bl[2]);
                if (best <= 0) continue;
                // The remainder of a negative number is negative in C++, hence the added w: with w
                // = 64, x = -3 becomes 61.
                const int xx = ((x % w) + w) % w;  // wrap so the sky tiles sideways
                const bool under = y > cy + 1;
                // The inside of a puff is solid and its rim is dithered: best = 0.125 gives 8 and
                // fills half of the pixels. The wrapped xx keeps the pattern fixed to the cell.
                if (best > 0.25 || best * 64 > kBayer[y % 4][xx % 4] * 1.0)
                    dst.set(x0 + xx, y0 + y, under ? cloudShade : cloud);
            }
    }
    const int stars = static_cast<int>(p.num("stars", 0));
    const double starBand = p.num("starband", 1.0);
    for (int i = 0; i < stars; ++i) {
        const int sx = r.pick(w), sy = r.pick(std::max(1, static_cast<int>(h * starBand)));
        const bool big = r.unit() < 0.12;
        const Rgba c = pal.get(r.unit() < 0.3 ? 'Y' : 'W');
        dst.set(x0 + sx, y0 + sy, c);
        if (big) {
            const Rgba dim = pal.get('G');
            // Image::set checks the bounds of the image, not of the cell, so these tests keep the
            // arms out of neighbouring cells.
            if (sx > 0) dst.set(x0 + sx - 1, y0 + sy, dim);
            if (sx + 1 < w) dst.set(x0 + sx + 1, y0 + sy, dim);
            if (sy > 0) dst.set(x0 + sx, y0 + sy - 1, dim);
            if (sy + 1 < h) dst.set(x0 + sx, y0 + sy + 1, dim);
        }
    }
}

// Boot check pattern: 8 x 8 cells of stripes, checks and noise in bright colours.
void romCheck(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    Rng r(static_cast<std::uint64_t>(p.num("seed", 7)));
    const std::string cols = p.str("colours", "WcyPEr");
    for (int cy = 0; cy < h; cy += 8)
        for (int cx = 0; cx < w; cx += 8) {
            const Rgba a = pal.get(cols[r.pick(static_cast<int>(cols.size()))]);
            const Rgba b = pal.get(r.unit() < 0.5 ? 'K' : cols[r.pick(static_cast<int>(cols.size()))]);
            const int kind = r.pick(6);
            // Drawn for all six kinds, including those that ignore it, so the sequence doesn't
            // depend on kind.
            const std::uint64_t bits = r.next();
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool on = false;
                    switch (kind) {
                        case 0: on = y % 2 == 0; break;
                        case 1: on = x % 2 == 0; break;
                        case 2: on = (x + y) % 2 == 0; break;
                        // One bit per pixel: y * 8 + x covers bits 0 to 63.
                        case 3: on = (bits >> (y * 8 + x)) & 1; break;
                        case 4: on = x >= y; break;
                        // Noise inside a plain one-pixel border. The inner 6 x 6 pixels use bits 7
                        // to 42, with no bit shared.
                        default: on = x > 0 && y > 0 && x < 7 && y < 7 && ((bits >> (y * 6 + x)) & 1); break;
                    }
                    dst.set(x0 + cx + x, y0 + cy + y, on ? a : b);
                }
        }
}

// Town skyline from an explicit list of buildings "x:width:height[:roof]" (roof: flat,
// peak, dome, tower), bottom aligned, windows lit at random.
void skyline(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    Rng r(static_cast<std::uint64_t>(p.num("seed", 11)));
    // Buildings are collected here first, so that the outline can follow their joint silhouette
    // before anything reaches the image.
    Pic pic(w, h);
    const char body = p.colour("body", 'b'), edge = p.colour("edge", 'K'), lit = p.colour("lit", 'y'),
               dark = p.colour("unlit", 'n');
    const double litShare = p.num("litshare", 0.35);
    std::istringstream in(p.str("buildings"));
    for (std::string item; std::getline(in, item, ',');) {
        std::istringstream f(item);
        std::string part;
        std::vector<std::string> v;
        while (std::getline(f, part, ':')) v.push_back(part);
        if (v.size() < 3) throw std::runtime_error("building must be x:width:height[:roof]: " + item);
        const int bx = std::stoi(v[0]), bw = std::stoi(v[1]), bh = std::stoi(v[2]);
        const std::string roof = v.size() > 3 ? v[3] : "flat";
        const int top = h - bh;
        for (int y = top; y < h; ++y)
            for (int x = bx; x < bx + bw; ++x) pic.set(x, y, body);
        // The first roof row is as wide as the wall, and later ones lose a pixel on both sides:
        // width 8 gives rows of 8, 6, 4 and 2. A roof name not tested here leaves the building
        // flat.
        if (roof == "peak")
            for (int k = 1; k <= bw / 2; ++k)
                for (int x = bx + k - 1; x <= bx + bw - k; ++x) pic.set(x, top - k, body);
        if (roof == "dome")
            for (int y = top - bw / 2; y < top; ++y)
                for (int x = bx; x < bx + bw; ++x)
                    if (std::hypot(x + 0.5 - bx - bw / 2.0, y + 0.5 - top) < bw / 2.0) pic.set(x, y, body);
        if (roof == "tower")
            for (int y = top - bh / 3; y < top; ++y) pic.set(bx + bw / 2, y, body);
        // Windows are 2 x 2 pixels, spaced 4 across and 5 down. A building 10 wide fits two, at
        // offsets 2 and 6. Later buildings paint over the walls and windows of earlier ones.
        for (int y = top + 3; y + 2 < h - 2; y += 5)
            for (int x = bx + 2; x + 2 <= bx + bw - 2; x += 4) {
                const char c = r.unit() < litShare ? lit : dark;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) pic.set(x + i, y + j, c);
            }
    }
    // Comes after all buildings, so ink lands on empty pixels around the group and not between
    // walls that touch.
    pic = addOutline(pic, edge);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pic.at(x, y) != kClear) dst.set(x0 + x, y0 + y, pal.get(pic.at(x, y)));
}

// Scan lines: columns of dark ink between clear ones (the strip is stretched vertically).
void scanlines(Image& dst, int x0, int y0, int w, int h, const Params& p, const Palette& pal) {
    Rgba ink = pal.get(p.colour("ink", 'K'));
    // Replaces the palette's own alpha; the parameter has to lie in 0 to 255 to fit the byte.
    ink.a = static_cast<std::uint8_t>(p.num("alpha", 255));
    // The defaults darken columns 0, 2, 4 and so on. The period must be at least 1, as it is used
    // as a divisor; a dark value equal to it fills the strip.
    const int period = static_cast<int>(p.num("period", 2)), dark = static_cast<int>(p.num("dark", 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % period < dark) dst.set(x0 + x, y0 + y, ink);
}

}  // namespace

// Names must match exactly, and an unknown one throws. The frame number affects bolt, orb, burst
// and flame; the other kinds draw the same picture for any frame.
void generate(const std::string& kind, Image& dst, int x, int y, int w, int h, int frame, int frames,
              const Params& p, const Palette& pal) {
    if (kind == "bolt") return bolt(dst, x, y, w, h, frame, p, pal);
    if (kind == "orb") return orb(dst, x, y, w, h, frame, p, pal);
    if (kind == "burst") return burst(dst, x, y, w, h, frame, frames, p, pal);
    if (kind == "sparkle") return sparkle(dst, x, y, w, h, p, pal);
    if (kind == "flame") return flame(dst, x, y, w, h, frame, p, pal);
    if (kind == "heartglow") return heartGlow(dst, x, y, w, h, p, pal);
    if (kind == "sky") return sky(dst, x, y, w, h, p, pal);
    if (kind == "romcheck") return romCheck(dst, x, y, w, h, p, pal);
    if (kind == "skyline") return skyline(dst, x, y, w, h, p, pal);
    if (kind == "scanlines") return scanlines(dst, x, y, w, h, p, pal);
    throw std::runtime_error("unknown generator: " + kind);
}

}  // namespace art
