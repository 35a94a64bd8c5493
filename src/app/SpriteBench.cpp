/*
 * Builds a scene whose single layer holds N sprites under one shared sprite sheet, then formats
 * the measured figures as a line of text. startSpriteBench clears the step count, fills the layer
 * and hands the scene to the director. From then on the scheduler calls step, which moves the
 * walkers and pushes their state into the sprites. The step count is file-wide, so
 * spriteBenchReport can read it without holding the layer.
 */
#include "app/SpriteBench.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCDirector.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

using namespace Scene2D;

namespace {

constexpr float kW = 360, kH = 640, kCell = 32;

// Steps of the benchmark's scene since it started: the report says them, so a
// run whose frames did not each step the scene shows it.
uint64_t g_steps = 0;

class SpriteBenchLayer : public CCLayer {
    JV_SELECTORS(SpriteBenchLayer)
public:
    // Builds the whole crowd before scheduling step, so the first step already finds its walkers.
    SpriteBenchLayer* initWithCount(int n) {
        CCLayer::init();
        sheet_ = CCSpriteSheet::spriteSheetWithFile("all_texture", n);
        addChild(sheet_);
        // The fixed seed gives the same crowd on each run with the same C library, so timings can
        // be compared.
        std::srand(1);
        for (int i = 0; i < n; ++i) {
            Walker w;
            w.x = float(std::rand() % 360);
            w.y = float(std::rand() % 640);
            // Gives -2.00 to 1.96 units per step: a remainder of 0 becomes -50 / 25, and 99
            // becomes 49 / 25.
            w.vx = float(std::rand() % 100 - 50) / 25.f;
            w.vy = float(std::rand() % 100 - 50) / 25.f;
            w.rot = float(std::rand() % 360);
            w.vr = float(std::rand() % 10 - 5) / 2.f;
            w.frame = std::rand() % 8;
            w.row = i % 16;
            w.sprite = CCSprite::spriteWithTexture(sheet_->texture(), rectOf(w));
            w.sprite->setScale(2);
            // Green runs from 255 down to 192 and opacity from 200 to 231, so neighbouring sprites
            // differ in tint and alpha.
            w.sprite->setColor(ccColor3B{255, uint8_t(255 - (i & 63)), 255});
            w.sprite->setOpacity(uint8_t(200 + (i & 31)));
            w.sprite->setPosition(CGPoint(w.x, w.y));
            w.sprite->setRotation(w.rot);
            sheet_->addChild(w.sprite, 0);
            walkers_.push_back(std::move(w));
        }
        schedule("step");
        return this;
    }

    // The scene comes in after the frame's scheduler tick: the step it missed
    // runs here, so the first drawn frame is stepped like every other.
    void onEnter() override {
        CCLayer::onEnter();
        step(0);
    }

    void step(float) {
        ++g_steps;
        // The count is tested before it grows, so the picture turns on steps 0, 6, 12 and so on.
        const bool turnFrame = frame_++ % 6 == 0;
        for (Walker& w : walkers_) {
            w.x += w.vx;
            w.y += w.vy;
            w.rot += w.vr;
            // The turn comes after the move, so a sprite may stand just outside for one step: from
            // x 1 with speed -2 it reaches -1, then speed 2 brings it back to 1.
            if (w.x < 0 || w.x > kW) w.vx = -w.vx;
            if (w.y < 0 || w.y > kH) w.vy = -w.vy;
            w.sprite->setPosition(CGPoint(w.x, w.y));
            w.sprite->setRotation(w.rot);
            if (turnFrame) {
                // The mask wraps picture 7 back to 0.
                w.frame = (w.frame + 1) & 7;
                w.sprite->setTextureRect(rectOf(w));
            }
        }
    }

private:
    struct Walker {
        float x, y, vx, vy, rot, vr;
        int frame, row;
        Ref<CCSprite> sprite;
    };
    // The cell's place in the atlas: frame 3 of row 2 starts at (96, 64).
    static CGRect rectOf(const Walker& w) {
        return CGRect(float(w.frame) * kCell, float(w.row) * kCell, kCell, kCell);
    }

    Ref<CCSpriteSheet> sheet_;
    std::vector<Walker> walkers_;
    uint64_t frame_ = 0;
};

// schedule names its method by string; this table ties that name to the method.
JV_SELECTOR_TABLE(SpriteBenchLayer, CCLayer) { JV_SEL(SpriteBenchLayer, step); }

}  // namespace

namespace app {

void startSpriteBench(int sprites) {
    // Cleared before the scene is built, because entering it already counts a step.
    g_steps = 0;
    Ref<CCScene> scene = CCScene::node();
    Ref<SpriteBenchLayer> layer = makeRef<SpriteBenchLayer>();
    layer->initWithCount(sprites);
    scene->addChild(layer);
    CCDirector::sharedDirector()->replaceScene(scene);
}

std::string spriteBenchReport(int sprites, uint64_t frames, double msPerFrame, int drawCalls,
                              long long uploadBytes) {
    char buf[240];
    // A negative byte count means there is no figure, and the line then leaves that field out.
    if (uploadBytes >= 0)
        std::snprintf(buf, sizeof buf,
                      "bench-sprites: sprites %d frames %llu steps %llu ms/frame %.3f draw calls %d vertex "
                      "bytes/frame %lld",
                      sprites, (unsigned long long)frames, (unsigned long long)g_steps, msPerFrame, drawCalls,
                      uploadBytes);
    else
        std::snprintf(buf, sizeof buf, "bench-sprites: sprites %d frames %llu steps %llu ms/frame %.3f draw calls %d",
                      sprites, (unsigned long long)frames, (unsigned long long)g_steps, msPerFrame, drawCalls);
    return buf;
}

}  // namespace app
