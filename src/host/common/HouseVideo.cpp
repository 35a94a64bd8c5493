#include "host/common/HouseVideo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace host {

namespace {

constexpr float kPi = 3.14159265f;

// A repeatable scatter, so every showing of the video looks the same.
uint32_t mix(uint32_t a, uint32_t b) {
    // Unsigned arithmetic wraps the same way on every platform, so equal inputs give equal
    // results; changing a constant moves the stars, houses and strokes.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
// The top 24 bits fit a float exactly, so the result runs from 0 to just under 1 and never reaches
// it; casts such as unit * 14 rely on that to stay at 13 or less.
float unit(uint32_t a, uint32_t b) { return static_cast<float>(mix(a, b) >> 8) / 16777216.0f; }

// A point moving at constant speed inside [0, span], turned back at both ends.
float bounce(float travelled, float span) {
    if (span <= 0) return 0;
    // With a span of 10, 13 comes back as 7 and 23 as 3; fmod keeps the sign, so -4 becomes 16 and
    // then 4.
    float m = std::fmod(travelled, 2 * span);
    if (m < 0) m += 2 * span;
    return m < span ? m : 2 * span - m;
}

// The game's palette: the video is drawn in the colours of its pixel art.
Color hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>(rgb >> 16 & 255) / 255, static_cast<float>(rgb >> 8 & 255) / 255,
            static_cast<float>(rgb & 255) / 255, a};
}
const Color kInk = hex(0x18141e), kShade = hex(0x3b3450), kWhite = hex(0xf7f5ee), kSilver = hex(0xb3b4c6),
            kNavy = hex(0x27306e), kNight = hex(0x151f40), kPurple = hex(0x5b3390), kLilac = hex(0xa674e6),
            kSky = hex(0x2f64b4), kCyan = hex(0x4ee6f2), kIce = hex(0xc0fbff), kBlue = hex(0x4a66cc),
            kYellow = hex(0xffd84a), kCream = hex(0xfff3a8), kOrange = hex(0xff8a3c), kPink = hex(0xdc4a92),
            kRose = hex(0xffa8d0), kLime = hex(0x93d86a), kGreen = hex(0x2f7f45);

// Appends square-cornered rectangles to a mesh, on a grid of texels: the game
// draws its art at two units a texel, and so does the video.
struct Pixels {
    Mesh& m;
    float texel;  // logical units per texel

    void rect(float x0, float y0, float x1, float y1, Color c) {  // logical units
        // The index base is taken before the corners go in: the second rectangle of a mesh starts
        // at 4 and adds 4, 5, 6 and 4, 6, 7.
        uint32_t i = static_cast<uint32_t>(m.positions.size());
        for (Vec2 v : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
            m.positions.push_back({v.x, v.y, 0});
            m.colors.push_back(c);
        }
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(i + k);
    }
    // Texels [x, x + w) x [y, y + h), counted from the bottom-left corner.
    void px(int x, int y, int w, int h, Color c) {
        rect(static_cast<float>(x) * texel, static_cast<float>(y) * texel, static_cast<float>(x + w) * texel,
             static_cast<float>(y + h) * texel, c);
    }
    // A bordered panel: fill, then a one-texel frame.
    void panel(int x, int y, int w, int h, Color fill, Color edge) {
        px(x, y, w, h, edge);
        px(x + 1, y + 1, w - 2, h - 2, fill);
    }
    // A bitmap of ink numbers ('.' clear), top row first, centred on (cx, cy),
    // each of its pixels `scale` texels square.
    void sprite(const char* const* rows, int n, int cx, int cy, int scale, const Color* ink) {
        // The first row sets the width, so the rows must be equally long. For the 7 x 7 orb at
        // scale 2 the columns start at cx - 6 to cx + 6 and the art covers 14 texels.
        const int w = static_cast<int>(std::strlen(rows[0]));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < w; ++c)
                if (rows[r][c] >= '1' && rows[r][c] <= '3')
                    px(cx + (c - w / 2) * scale, cy + (n / 2 - r) * scale, scale, scale,
                       ink[rows[r][c] - '1']);
    }
    // A line one texel thick from texel to texel, stepping like pixel art.
    void line(int x0, int y0, int x1, int y1, int thick, Color c) {
        // Steps along the longer axis, so neighbouring steps leave no gap; two equal ends give
        // zero steps and a single dot.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const float u = steps ? static_cast<float>(i) / static_cast<float>(steps) : 0;
            const int x =
                static_cast<int>(std::lround(static_cast<float>(x0) + static_cast<float>(x1 - x0) * u));
            const int y =
                static_cast<int>(std::lround(static_cast<float>(y0) + static_cast<float>(y1 - y0) * u));
            px(x - thick / 2, y, thick, 1, c);
        }
    }
};

// The charge ball of the game, small: 1 its core, 2 its light, 3 its rim.
const char* const kOrb[] = {
    "..333..", ".32223.", "3221223", "3211123", "3221223", ".32223.", "..333..",
};

// Pixel-font sizes stay whole multiples of the glyph height, so text stays crisp.
int fontSize(float glyphs) { return 16 * std::max(1, static_cast<int>(std::lround(glyphs))); }

constexpr int kBoltEvery = 12;  // frames between strokes
constexpr int kBoltLife = 7;    // frames a stroke lasts
constexpr int kFlashEvery = 4;  // every fourth stroke lights the sky

}  // namespace

HouseVideo::HouseVideo(DrawWorld& world, const Screen& screen, System* log, AdsMode mode)
    : world_(world), screen_(screen), log_(log), mode_(mode) {}

HouseVideo::~HouseVideo() { close(); }

void HouseVideo::later(int frames, std::function<void()> fn) {
    pending_.add(tick_ + static_cast<uint64_t>(std::max(frames, 1)), std::move(fn));
}

void HouseVideo::initialize(const std::string&, bool, std::function<void(bool, const std::string&)> done) {
    bool ok = mode_ != AdsMode::Off;
    later(1, [done = std::move(done), ok] {
        if (done) done(ok, ok ? "" : "rewarded video is off");
    });
}

void HouseVideo::load(const std::string&, std::function<void(bool, const std::string&)> done) {
    bool ok = mode_ != AdsMode::Off;
    later(kLoadFrames, [this, done = std::move(done), ok] {
        // Set before the answer goes out, so the caller may call show from inside it. It is a
        // single flag: two loads in a row still allow one showing.
        if (ok) loaded_ = true;
        if (done) done(ok, ok ? "" : "rewarded video is off");
    });
}

void HouseVideo::show(const std::string&, std::function<void(AdResult)> done) {
    const char* why = nullptr;
    if (playing_ || starting_)
        why = "a video is showing already";
    else if (mode_ == AdsMode::Off)
        why = "rewarded video is off";
    else if (mode_ == AdsMode::Fail)
        why = "the house video fails on purpose";
    else if (!loaded_)
        why = "no video is loaded";
    if (why) {
        // A refusal uses up the loaded video, except while another one is starting or playing:
        // then the flag may belong to the next showing and stays.
        if (!playing_ && !starting_) loaded_ = false;
        if (log_) log_->log(std::string("house video: not shown: ") + why);
        later(1, [done = std::move(done)] {
            if (done) done(AdResult::Unknown);
        });
        return;
    }
    loaded_ = false;
    done_ = std::move(done);
    // begin runs from frame; until then this flag makes a second show refuse.
    starting_ = true;
}

void HouseVideo::frame(std::vector<Touch>& touches) {
    ++tick_;
    pending_.giveDue(tick_);

    bool began = false;
    if (starting_) {
        starting_ = false;
        begin();
        began = true;
    }
    route(touches);
    if (!playing_) return;
    if (skipTapped_) return finish(AdResult::Skipped);
    if (!began) ++played_;
    if (played_ >= kLengthFrames) return finish(AdResult::Completed);
    drawFrame();
}

void HouseVideo::begin() {
    playing_ = true;
    played_ = 0;
    skipTapped_ = false;
    skipFinger_ = -1;
    ++shows_;
    // Fingers the game holds now are taken from it: it sees them cancelled.
    // (A finger still held from an earlier video was never the game's.)
    cancelling_.clear();
    for (auto& [id, h] : held_)
        if (h.owner == Owner::Game) {
            h.owner = Owner::Video;
            cancelling_.push_back(id);
        }

    auto mesh = [&](const char* name, int queue) {
        DrawObject* o = world_.create(name, DrawKind::Mesh);
        o->material.shader = "Unlit/Scene2D";
        o->mesh.topology = Topology::Triangles;
        o->setOrder(queue);
        return o;
    };
    auto text = [&](const char* name, int queue) {
        // With the game's art the text is a mesh of its font's glyphs; the
        // string stays in the text style either way.
        DrawObject* o = world_.create(name, art_.image ? DrawKind::Mesh : DrawKind::Text);
        if (art_.image) {
            o->material.shader = "Unlit/Scene2D";
            o->material.texture = art_.image;
            o->mesh.topology = Topology::Triangles;
        }
        o->text.font = "LanaPixel_NoKorean";
        o->text.alignment = 4;
        o->setOrder(queue);
        return o;
    };
    base_ = mesh("house-video", kRenderQueue);
    glow_ = mesh("house-video-lightning", kRenderQueue + 1);
    panel_ = mesh("house-video-panel", kRenderQueue + 2);
    title_ = text("house-video-title", kRenderQueue + 3);
    title_->text.text = "JOVARIN";
    line_ = text("house-video-line", kRenderQueue + 4);
    line_->text.text = "WATCH TO CONTINUE";
    count_ = text("house-video-countdown", kRenderQueue + 5);
    skip_ = text("house-video-skip", kRenderQueue + 6);
    if (log_) log_->log("house video: showing");
    drawFrame();
}

void HouseVideo::finish(AdResult r) {
    for (DrawObject** o : {&base_, &glow_, &panel_, &title_, &line_, &count_, &skip_}) {
        if (*o) world_.destroy(*o);
        *o = nullptr;
    }
    playing_ = false;
    skipFinger_ = -1;
    skipTapped_ = false;
    if (log_) {
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.1f", static_cast<double>(played_) / kFramesPerSecond);
        log_->log(std::string("house video: ") +
                  (r == AdResult::Completed ? "watched to the end" : "skipped") + " after " + secs + " s");
    }
    // The answer goes last, with the state already cleared: it may call load or show, and a new
    // done_ would be lost if it were wiped afterwards.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(r);
}

// Ends without an answer: the open show and the queued calls are dropped. held_ stays, so a finger
// the video took remains hidden from the game until it lifts.
void HouseVideo::close() {
    for (DrawObject** o : {&base_, &glow_, &panel_, &title_, &line_, &count_, &skip_}) {
        if (*o) world_.destroy(*o);
        *o = nullptr;
    }
    playing_ = starting_ = false;
    done_ = nullptr;
    pending_.clear();
}

void HouseVideo::route(std::vector<Touch>& touches) {
    std::vector<Touch>& out = routed_;
    out.clear();
    for (int id : cancelling_) {
        // Cancelled where the finger is now.
        const Held& h = held_[id];
        Touch c{id, TouchPhase::Cancelled, h.x, h.y, 1};
        for (const Touch& t : touches)
            if (t.fingerId == id && t.phase != TouchPhase::Began) {
                c.x = t.x;
                c.y = t.y;
            }
        out.push_back(c);
    }
    cancelling_.clear();
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began)
            held_[t.fingerId] = {playing_ ? Owner::Video : Owner::Game, t.x, t.y};
        auto it = held_.find(t.fingerId);
        // A finger never seen going down is the game's, as it always was.
        Owner owner = it != held_.end() ? it->second.owner : Owner::Game;
        if (it != held_.end()) {
            it->second.x = t.x;
            it->second.y = t.y;
        }
        if (owner == Owner::Video) {
            if (playing_) videoTouch(t);
        } else {
            out.push_back(t);
        }
        if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) && it != held_.end())
            held_.erase(it);
    }
    touches.swap(out);
}

// A skip needs a finger that goes down on the button while it can be used and lifts there too; one
// held from before the button opens, or lifted outside it, does nothing.
void HouseVideo::videoTouch(const Touch& t) {
    float x, y;
    toLogical(t, x, y);
    Box b = skipBox();
    switch (t.phase) {
        case TouchPhase::Began:
            if (skipVisible() && b.contains(x, y)) skipFinger_ = t.fingerId;
            break;
        case TouchPhase::Ended:
            if (t.fingerId == skipFinger_ && skipVisible() && b.contains(x, y)) skipTapped_ = true;
            if (t.fingerId == skipFinger_) skipFinger_ = -1;
            break;
        case TouchPhase::Cancelled:
            if (t.fingerId == skipFinger_) skipFinger_ = -1;
            break;
        default:
            break;
    }
}

// Falls back to the screen's width while the world has none, and to 1 at the least, so the texel
// size worked out from it cannot be 0.
float HouseVideo::logicalW() const {
    float w = world_.logicalWidth();
    return w > 0 ? w : static_cast<float>(std::max(screen_.width(), 1));
}
float HouseVideo::logicalH() const {
    float h = world_.logicalHeight();
    return h > 0 ? h : static_cast<float>(std::max(screen_.height(), 1));
}

void HouseVideo::toLogical(const Touch& t, float& x, float& y) const {
    x = t.x * logicalW() / static_cast<float>(std::max(screen_.width(), 1));
    y = t.y * logicalH() / static_cast<float>(std::max(screen_.height(), 1));
}

namespace {
// A textured quad centred on the origin, w × h logical units, showing the
// image's rectangle (x, y, rw, rh) in pixels from its top-left.
void texturedQuad(Mesh& m, const Image& img, float cx, float cy, float w, float h, float x, float y, float rw,
                  float rh) {
    const float iw = static_cast<float>(std::max(img.width(), 1)), ih = static_cast<float>(std::max(img.height(), 1));
    constexpr float kInset = 0.01f;  // never sample a neighbouring cell
    const float u0 = (x + kInset) / iw, u1 = (x + rw - kInset) / iw;
    const float vTop = 1 - (y + kInset) / ih, vBottom = 1 - (y + rh - kInset) / ih;
    const uint32_t i = static_cast<uint32_t>(m.positions.size());
    const float x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    m.positions.insert(m.positions.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    m.uvs.insert(m.uvs.end(), {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}});
    for (int k = 0; k < 4; ++k) m.colors.push_back({1, 1, 1, 1});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(i + k);
}
}  // namespace

void HouseVideo::glyphs(DrawObject& o, float unit) const {
    o.mesh.clear();
    std::string shown;
    for (char c : o.text.text)
        if (static_cast<unsigned char>(c) < 128) shown += c;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const float cell = 8 * unit, left = -cell * static_cast<float>(shown.size()) / 2;
    for (size_t k = 0; k < shown.size(); ++k) {
        const size_t at = art_.glyphs.find(shown[k]);
        const int i = at == std::string::npos ? art_.blankCell : static_cast<int>(at);
        texturedQuad(o.mesh, *art_.image, left + cell * (static_cast<float>(k) + 0.5f), 0, cell, cell,
                     art_.fontX + 8 * static_cast<float>(i % 8), art_.fontY + 8 * static_cast<float>(i / 8), 8, 8);
    }
}

// Shared by videoTouch and drawFrame, so the tapped area follows the drawn button. At 360 x 640
// the box is 104 x 36 with its lower left corner at (244, 586), near the top right.
HouseVideo::Box HouseVideo::skipBox() const {
    float W = logicalW(), H = logicalH();
    float s = std::min(W / 360.0f, H / 640.0f);
    Box b;
    b.w = 104 * s;
    b.h = 36 * s;
    b.x = W - b.w - 12 * s;
    b.y = H - b.h - 18 * s;
    return b;
}

void HouseVideo::drawFrame() {
    const float W = logicalW(), H = logicalH();
    const float s = std::min(W / 360.0f, H / 640.0f);
    const float texel = 2 * s;
    const int TW = static_cast<int>(std::ceil(W / texel)), TH = static_cast<int>(std::ceil(H / texel));
    const int f = played_;
    const float t = static_cast<float>(f) / kFramesPerSecond;
    const uint32_t bolt = static_cast<uint32_t>(f / kBoltEvery);
    const int age = f % kBoltEvery;
    const bool flash = bolt % kFlashEvery == 0 && age < 2;

    // ---- the backdrop: a night sky in flat bands joined by dithered rows,
    // twinkling stars, the town's skyline, charge balls drifting over it
    base_->mesh.clear();
    Pixels back{base_->mesh, texel};
    back.rect(0, 0, W, H, flash ? kNavy : kNight);
    const Color bands[] = {flash ? kLilac : kPurple, flash ? kBlue : kNavy};
    const int bandTop[] = {TH * 22 / 100, TH * 45 / 100};
    for (int b = 1; b >= 0; --b) {
        back.px(0, 0, TW, bandTop[b], bands[b]);
        for (int x = 0; x < TW; ++x)  // a checker row into the band above
            if (x % 2 == 0) back.px(x, bandTop[b], 1, 1, bands[b]);
        for (int x = 0; x < TW; x += 4) back.px(x + 1, bandTop[b] + 1, 1, 1, bands[b]);
    }
    for (uint32_t i = 0; i < 48; ++i) {
        const int x = static_cast<int>(unit(i, 1) * static_cast<float>(TW));
        const float speed = 4 + 10 * unit(i, 2);  // texels a second, drifting down
        int y = static_cast<int>(
            std::fmod(unit(i, 3) * static_cast<float>(TH) - speed * t, static_cast<float>(TH)));
        if (y < 0) y += TH;
        if (y < bandTop[0]) continue;
        // Twinkling in two steps, as pixel art does, not by fading.
        const bool bright = std::fmod(t * (0.5f + unit(i, 5)) + unit(i, 4), 1.0f) < 0.5f;
        back.px(x, y, 1, 1, bright ? kWhite : kSilver);
        if (bright && i % 6 == 0) {
            back.px(x - 1, y, 1, 1, kSilver);
            back.px(x + 1, y, 1, 1, kSilver);
            back.px(x, y - 1, 1, 1, kSilver);
            back.px(x, y + 1, 1, 1, kSilver);
        }
    }
    for (int x = 0, k = 0; x < TW; ++k) {  // the skyline, lit windows in it
        const int w = 8 + static_cast<int>(unit(static_cast<uint32_t>(k), 20) * 14);
        const int h = 10 + static_cast<int>(unit(static_cast<uint32_t>(k), 21) * 26);
        back.px(x, 0, w, h, kInk);
        for (int wy = 3; wy + 2 < h; wy += 4)
            for (int wx = x + 2; wx + 1 < x + w - 1; wx += 3)
                if (unit(static_cast<uint32_t>(wx * 131 + wy), 22) < 0.35f) back.px(wx, wy, 1, 2, kYellow);
        x += w + (k % 3 == 0 ? 1 : 0);
    }
    static const Color orbInk[][3] = {{kWhite, kCyan, kBlue},
                                      {kWhite, kRose, kPink},
                                      {kWhite, kLime, kGreen},
                                      {kWhite, kCream, kOrange},
                                      {kWhite, kLilac, kPurple}};
    for (uint32_t k = 0; k < 5; ++k) {
        const float speed = 24 + 24 * unit(k, 7);  // texels a second
        const float dir = 2 * kPi * unit(k, 8);
        const float spanX = static_cast<float>(TW - 16), spanY = static_cast<float>(TH - bandTop[0] - 16);
        const int x = 8 + static_cast<int>(bounce(unit(k, 9) * spanX + speed * std::cos(dir) * t, spanX));
        const int y =
            bandTop[0] + 8 + static_cast<int>(bounce(unit(k, 10) * spanY + speed * std::sin(dir) * t, spanY));
        back.sprite(kOrb, 7, x, y, 2, orbInk[k]);
    }
    // The progress bar: fifteen cells, one a second.
    back.px(0, 0, TW, 3, kInk);
    const int cells = 15, cellW = std::max(2, (TW - 2) / cells);
    for (int c = 0; c < cells; ++c) {
        const bool done = c * kLengthFrames < f * cells;
        back.px(1 + c * cellW, 1, cellW - 1, 1, done ? kYellow : kShade);
    }

    // ---- lightning: a jagged stroke from the top every few frames, its
    // colours stepping down as it dies away
    glow_->mesh.clear();
    Pixels light{glow_->mesh, texel};
    if (age < kBoltLife) {
        const Color core = age < 2 ? kWhite : age < 4 ? kCream : kYellow;
        const Color edge = age < 2 ? kYellow : age < 4 ? kYellow : kOrange;
        const uint32_t seed = bolt * 16 + shows_ * 7919;
        constexpr int n = 12;
        const float x0 = static_cast<float>(TW) * (0.1f + 0.8f * unit(seed, 1));
        const float x1 = static_cast<float>(TW) * (0.1f + 0.8f * unit(seed, 2));
        // Fixed-size strokes: a frame of the video allocates nothing.
        std::array<std::pair<int, int>, n + 1> path;
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / n;
            const float jitter =
                (i == 0 || i == n) ? 0 : (unit(seed, 10 + static_cast<uint32_t>(i)) - 0.5f) * 22;
            path[static_cast<size_t>(i)] = {static_cast<int>(x0 + (x1 - x0) * u + jitter),
                                            TH - static_cast<int>(u * static_cast<float>(TH) * 0.8f)};
        }
        const size_t from = 3 + static_cast<size_t>(unit(seed, 3) * 5);
        const int side = unit(seed, 4) < 0.5f ? -1 : 1;
        std::array<std::pair<int, int>, 5> branch;
        branch[0] = path[from];
        for (uint32_t i = 1; i <= 4; ++i)
            branch[i] = {branch[i - 1].first + side * (7 + static_cast<int>(8 * unit(seed, 30 + i))),
                         branch[i - 1].second - (10 + static_cast<int>(7 * unit(seed, 40 + i)))};
        auto stroke = [&](const auto& p, int width) {
            for (size_t i = 0; i + 1 < p.size(); ++i)
                light.line(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second, width + 2, edge);
            for (size_t i = 0; i + 1 < p.size(); ++i)
                light.line(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second, width, core);
        };
        stroke(path, 2);
        stroke(branch, 1);
    }

    // ---- the countdown box, the prompt's panel and the skip button
    panel_->mesh.clear();
    Pixels panel{panel_->mesh, texel};
    const int boxX = 6, boxY = TH - 6 - 22, box = 22;
    panel.panel(boxX, boxY, box, box, kInk, kCyan);
    const float cx = (static_cast<float>(boxX) + box / 2.0f) * texel,
                cy = (static_cast<float>(boxY) + box / 2.0f) * texel;
    const float lineY = std::round(H * 0.22f / texel) * texel;
    const int promptRow = static_cast<int>(lineY / texel);
    panel.panel(8, promptRow - 12, TW - 16, 24, kInk, kYellow);
    const Box sb = skipBox();
    const bool canSkip = f >= kSkipAfterFrames;
    const int sx = static_cast<int>(std::lround(sb.x / texel)),
              sy = static_cast<int>(std::lround(sb.y / texel));
    const int sw = static_cast<int>(std::lround(sb.w / texel)),
              sh = static_cast<int>(std::lround(sb.h / texel));
    if (canSkip)
        panel.panel(sx, sy, sw, sh, skipFinger_ >= 0 ? kShade : kInk, kWhite);
    else
        panel.panel(sx, sy, sw, sh, kInk, kShade);

    // ---- texts, at whole multiples of the pixel font's size and on the grid
    title_->text.fontSize = fontSize(4 * s);
    const float bob = texel * std::round(2 * std::sin(t * 2.2f));
    title_->placement = {1, 0, 0, 1, W / 2, std::round(H * 0.6f / texel) * texel + bob, 0};
    const Color cycle[] = {kCyan, kIce, kYellow, kIce};
    title_->material.color = flash ? kWhite : cycle[static_cast<size_t>(f / 15) % 4];

    line_->text.fontSize = fontSize(2 * s);
    line_->placement = {1, 0, 0, 1, W / 2, lineY, 0};
    line_->material.color = kWhite;

    int secondsLeft = (kLengthFrames - f + kFramesPerSecond - 1) / kFramesPerSecond;
    count_->text.text = std::to_string(secondsLeft);
    count_->text.fontSize = fontSize(2 * s);
    count_->placement = {1, 0, 0, 1, cx, cy, 0};
    count_->material.color = kWhite;

    skip_->text.fontSize = fontSize(s);
    skip_->placement = {1,
                        0,
                        0,
                        1,
                        (static_cast<float>(sx) + static_cast<float>(sw) / 2) * texel,
                        (static_cast<float>(sy) + static_cast<float>(sh) / 2) * texel,
                        0};
    if (canSkip) {
        skip_->text.text = "SKIP \u25B6";
        skip_->material.color = kWhite;
    } else {
        int wait = (kSkipAfterFrames - f + kFramesPerSecond - 1) / kFramesPerSecond;
        skip_->text.text = "SKIP IN " + std::to_string(wait);
        skip_->material.color = kSilver;
    }
    if (art_.image) {
        // The game's logo for the title, at the art's two units a texel (less
        // only on a screen too narrow for it), and its font for the words.
        title_->mesh.clear();
        const float logoScale = std::min(texel, (W - 8 * s) / std::max(art_.logoW, 1.0f));
        texturedQuad(title_->mesh, *art_.image, 0, 0, art_.logoW * logoScale, art_.logoH * logoScale, art_.logoX,
                     art_.logoY, art_.logoW, art_.logoH);
        title_->material.color = kWhite;
        glyphs(*line_, texel);
        glyphs(*count_, texel);
        glyphs(*skip_, s);  // half size: the button is small
    }
}

}  // namespace host
