#include "host/common/HouseVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

constexpr float kPi = 3.14159265f;

// A repeatable scatter, so every showing of the video looks the same.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float unit(uint32_t a, uint32_t b) { return static_cast<float>(mix(a, b) >> 8) / 16777216.0f; }

// A point moving at constant speed inside [0, span], turned back at both ends.
float bounce(float travelled, float span) {
    if (span <= 0) return 0;
    float m = std::fmod(travelled, 2 * span);
    if (m < 0) m += 2 * span;
    return m < span ? m : 2 * span - m;
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Appends coloured triangles to a mesh.
struct Shapes {
    Mesh& m;

    uint32_t vertex(float x, float y, Color c) {
        m.positions.push_back({x, y, 0});
        m.colors.push_back(c);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        m.indices.push_back(a);
        m.indices.push_back(b);
        m.indices.push_back(c);
    }
    // Corners in order around the quad.
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb, Color cc, Color cd) {
        uint32_t i = vertex(a.x, a.y, ca), j = vertex(b.x, b.y, cb), k = vertex(c.x, c.y, cc),
                 l = vertex(d.x, d.y, cd);
        tri(i, j, k);
        tri(i, k, l);
    }
    void rect(float x0, float y0, float x1, float y1, Color bottom, Color top) {
        quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, bottom, bottom, top, top);
    }
    void rect(float x0, float y0, float x1, float y1, Color c) { rect(x0, y0, x1, y1, c, c); }
    void frame(float x0, float y0, float x1, float y1, float w, Color c) {
        rect(x0, y0, x1, y0 + w, c);
        rect(x0, y1 - w, x1, y1, c);
        rect(x0, y0 + w, x0 + w, y1 - w, c);
        rect(x1 - w, y0 + w, x1, y1 - w, c);
    }
    // A joined line: neighbouring segments share their corners, so nothing
    // overlaps (which additive blending would show as bright knots).
    void polyline(const std::vector<Vec2>& p, float width, Color c) {
        if (p.size() < 2) return;
        auto normal = [&](size_t i) {  // of the segment from p[i] to p[i + 1]
            float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
            float len = std::sqrt(dx * dx + dy * dy);
            return len > 0 ? Vec2{-dy / len, dx / len} : Vec2{0, 0};
        };
        uint32_t prevL = 0, prevR = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            Vec2 n;
            float reach = width / 2;
            if (i == 0) {
                n = normal(0);
            } else if (i + 1 == p.size()) {
                n = normal(i - 1);
            } else {
                Vec2 a = normal(i - 1), b = normal(i);
                n = {a.x + b.x, a.y + b.y};
                float len = std::sqrt(n.x * n.x + n.y * n.y);
                if (len < 1e-3f) {
                    n = a;
                } else {
                    n = {n.x / len, n.y / len};
                    // The miter, held to twice the width at sharp turns.
                    float cosHalf = n.x * a.x + n.y * a.y;
                    reach = std::min(reach / std::max(cosHalf, 0.25f), width * 2);
                }
            }
            uint32_t l = vertex(p[i].x + n.x * reach, p[i].y + n.y * reach, c);
            uint32_t r = vertex(p[i].x - n.x * reach, p[i].y - n.y * reach, c);
            if (i > 0) {
                tri(prevL, prevR, r);
                tri(prevL, r, l);
            }
            prevL = l;
            prevR = r;
        }
    }
    void polygon(float cx, float cy, float r, int sides, float rotation, Color c) {
        uint32_t centre = vertex(cx, cy, c);
        uint32_t first = 0, prev = 0;
        for (int i = 0; i < sides; ++i) {
            float a = rotation + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            uint32_t v = vertex(cx + r * std::cos(a), cy + r * std::sin(a), c);
            if (i == 0)
                first = v;
            else
                tri(centre, prev, v);
            prev = v;
        }
        tri(centre, prev, first);
    }
    // A band between radii r0 and r1 from angle a0 to a1 (radians, either way round).
    void arc(float cx, float cy, float r0, float r1, float a0, float a1, Color c) {
        int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (2 * kPi) * 48)));
        for (int i = 0; i < steps; ++i) {
            float u = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
            float v = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps);
            quad({cx + r0 * std::cos(u), cy + r0 * std::sin(u)},
                 {cx + r1 * std::cos(u), cy + r1 * std::sin(u)},
                 {cx + r1 * std::cos(v), cy + r1 * std::sin(v)},
                 {cx + r0 * std::cos(v), cy + r0 * std::sin(v)}, c, c, c, c);
        }
    }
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
    pending_.push_back({tick_ + static_cast<uint64_t>(std::max(frames, 1)), std::move(fn)});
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
        if (!playing_ && !starting_) loaded_ = false;
        if (log_) log_->log(std::string("house video: not shown: ") + why);
        later(1, [done = std::move(done)] {
            if (done) done(AdResult::Unknown);
        });
        return;
    }
    loaded_ = false;
    done_ = std::move(done);
    starting_ = true;
}

void HouseVideo::frame(std::vector<Touch>& touches) {
    ++tick_;
    // Taken out first: an answer may make new calls.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= tick_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.fn();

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
        DrawObject* o = world_.create(name, DrawKind::Text);
        o->text.font = "LanaPixel_NoKorean";
        o->text.alignment = 4;
        o->setOrder(queue);
        return o;
    };
    base_ = mesh("house-video", kRenderQueue);
    glow_ = mesh("house-video-lightning", kRenderQueue + 1);
    glow_->material.blendSrc = 1;  // ONE, ONE: strokes add light
    glow_->material.blendDst = 1;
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
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(r);
}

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
    std::vector<Touch> out;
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
    const int f = played_;
    const float t = static_cast<float>(f) / kFramesPerSecond;

    // ---- the backdrop: a night sky, drifting stars, shapes that bounce off the edges
    base_->mesh.clear();
    Shapes back{base_->mesh};
    back.rect(0, 0, W, H, {0.03f, 0.02f, 0.10f, 1}, {0.17f, 0.05f, 0.27f, 1});
    back.rect(0, 0, W, H * 0.3f, {0.35f, 0.10f, 0.40f, 0.6f}, {0.35f, 0.10f, 0.40f, 0});
    for (uint32_t i = 0; i < 48; ++i) {
        float speed = (10 + 30 * unit(i, 2)) * s;
        float x = unit(i, 1) * W;
        float y = std::fmod(unit(i, 3) * H - speed * t, H);
        if (y < 0) y += H;
        float size = (1 + 2 * unit(i, 4)) * s;
        float twinkle = 0.35f + 0.65f * std::fabs(std::sin(t * (1 + 2 * unit(i, 5)) + static_cast<float>(i)));
        back.rect(x, y, x + size, y + size, {0.8f, 0.85f, 1, twinkle});
    }
    static const Color palette[] = {{1, 0.4f, 0.7f, 0.9f},
                                    {0.3f, 0.9f, 1, 0.9f},
                                    {0.6f, 1, 0.3f, 0.9f},
                                    {1, 0.6f, 0.2f, 0.9f},
                                    {0.7f, 0.5f, 1, 0.9f}};
    static const int sides[] = {3, 4, 5, 6, 4};
    for (uint32_t k = 0; k < 5; ++k) {
        float r = (18 + 10 * unit(k, 6)) * s;
        float speed = (60 + 60 * unit(k, 7)) * s;
        float dir = 2 * kPi * unit(k, 8);
        float x = r + bounce(unit(k, 9) * (W - 2 * r) + speed * std::cos(dir) * t, W - 2 * r);
        float y = r + bounce(unit(k, 10) * (H - 2 * r) + speed * std::sin(dir) * t, H - 2 * r);
        float spin = (k % 2 ? -1.0f : 1.0f) * (0.8f + unit(k, 11)) * t;
        Color c = palette[k];
        back.polygon(x, y, r, sides[k], spin, c);
        back.polygon(x, y, r * 0.55f, sides[k], spin, lerp(c, {1, 1, 1, 0.9f}, 0.45f));
    }
    float bar = 5 * s;
    back.rect(0, 0, W, bar, {1, 1, 1, 0.15f});
    back.rect(0, 0, W * static_cast<float>(f) / kLengthFrames, bar, {1, 0.85f, 0.2f, 1});

    // ---- lightning: a new stroke from the top every few frames, fading out
    glow_->mesh.clear();
    Shapes light{glow_->mesh};
    const uint32_t bolt = static_cast<uint32_t>(f / kBoltEvery);
    const int age = f % kBoltEvery;
    const bool flash = bolt % kFlashEvery == 0 && age < 2;
    if (age < kBoltLife) {
        float fade = static_cast<float>(age) / kBoltLife;
        float k = 1 - fade * fade;
        if (flash) light.rect(0, 0, W, H, scaled({0.14f, 0.12f, 0.22f, 1}, k));
        uint32_t seed = bolt * 16 + shows_ * 7919;
        const int n = 12;
        float x0 = W * (0.1f + 0.8f * unit(seed, 1)), x1 = W * (0.1f + 0.8f * unit(seed, 2));
        std::vector<Vec2> path;
        for (int i = 0; i <= n; ++i) {
            float u = static_cast<float>(i) / n;
            float jitter =
                (i == 0 || i == n) ? 0 : (unit(seed, 10 + static_cast<uint32_t>(i)) - 0.5f) * 44 * s;
            path.push_back({x0 + (x1 - x0) * u + jitter, H - u * H * 0.85f});
        }
        int from = 3 + static_cast<int>(unit(seed, 3) * 5);
        float side = unit(seed, 4) < 0.5f ? -1.0f : 1.0f;
        std::vector<Vec2> branch{path[static_cast<size_t>(from)]};
        for (int i = 1; i <= 5; ++i) {
            Vec2 p = branch.back();
            branch.push_back({p.x + side * (14 + 16 * unit(seed, 30 + static_cast<uint32_t>(i))) * s,
                              p.y - (20 + 14 * unit(seed, 40 + static_cast<uint32_t>(i))) * s});
        }
        // A wide faint halo, a narrower glow and a white-hot core, added up.
        Color halo = scaled({0.30f, 0.28f, 0.10f, 1}, k), glow = scaled({0.55f, 0.50f, 0.15f, 1}, k),
              core = scaled({1, 1, 0.9f, 1}, k);
        auto stroke = [&](const std::vector<Vec2>& p, float width, float strength) {
            const float widths[] = {16 * s * width, 7 * s * width, 3 * s * width};
            const Color colors[] = {scaled(halo, strength), scaled(glow, strength), scaled(core, strength)};
            for (int layer = 0; layer < 3; ++layer) light.polyline(p, widths[layer], colors[layer]);
        };
        stroke(path, 1, 1);
        stroke(branch, 0.6f, 0.8f);
    }

    // ---- the countdown disc and the skip button
    panel_->mesh.clear();
    Shapes panel{panel_->mesh};
    float cx = 36 * s, cy = H - 36 * s, r = 24 * s;
    float left = 1 - static_cast<float>(f) / kLengthFrames;
    panel.polygon(cx, cy, r, 40, 0, {0, 0, 0, 0.6f});
    panel.arc(cx, cy, r - 4 * s, r, 0, 2 * kPi, {1, 1, 1, 0.15f});
    panel.arc(cx, cy, r - 4 * s, r, kPi / 2, kPi / 2 - 2 * kPi * left, {1, 0.85f, 0.2f, 1});
    const Box sb = skipBox();
    const bool canSkip = f >= kSkipAfterFrames;
    if (canSkip) {
        bool pressed = skipFinger_ >= 0;
        panel.rect(sb.x, sb.y, sb.x + sb.w, sb.y + sb.h,
                   pressed ? Color{0.35f, 0.35f, 0.4f, 0.85f} : Color{0, 0, 0, 0.65f});
        panel.frame(sb.x, sb.y, sb.x + sb.w, sb.y + sb.h, 2 * s, {1, 1, 1, 0.9f});
    }

    // ---- texts
    float grow = std::min(1.0f, t / 0.8f);
    grow = 1 - (1 - grow) * (1 - grow) * (1 - grow);
    float scale = grow * (1 + 0.04f * std::sin(t * 5));
    title_->text.fontSize = fontSize(4 * s);
    title_->placement = {scale, 0, 0, scale, W / 2, H * 0.6f + 8 * s * std::sin(t * 2.2f), 0};
    Color gold{1, 0.85f, 0.2f, 1}, cyan{0.4f, 0.95f, 1, 1};
    title_->material.color = flash ? Color{1, 1, 1, 1} : lerp(gold, cyan, 0.5f + 0.5f * std::sin(t * 1.5f));

    line_->text.fontSize = fontSize(2 * s);
    line_->placement = {1, 0, 0, 1, W / 2, H * 0.22f, 0};
    line_->material.color = withAlpha({1, 1, 1, 1}, 0.55f + 0.45f * std::cos(t * 4));

    int secondsLeft = (kLengthFrames - f + kFramesPerSecond - 1) / kFramesPerSecond;
    count_->text.text = std::to_string(secondsLeft);
    count_->text.fontSize = fontSize(2 * s);
    count_->placement = {1, 0, 0, 1, cx, cy, 0};
    count_->material.color = {1, 1, 1, 1};

    skip_->text.fontSize = fontSize(s);
    skip_->placement = {1, 0, 0, 1, sb.midX(), sb.midY(), 0};
    if (canSkip) {
        skip_->text.text = "SKIP \u25B6";
        skip_->material.color = {1, 1, 1, 1};
    } else {
        int wait = (kSkipAfterFrames - f + kFramesPerSecond - 1) / kFramesPerSecond;
        skip_->text.text = "SKIP IN " + std::to_string(wait);
        skip_->material.color = {0.75f, 0.75f, 0.8f, 0.8f};
    }
}

}  // namespace host
