// A headless host per test, fresh runtime singletons afterwards, and small
// recording helpers: an interval action that logs what is done to it, and a
// node whose methods count their calls by selector.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "actions/CCIntervalAction.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCSprite.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"
#include "runtime/UIView.h"

namespace actions_test {

using namespace Scene2D;

// An image that exists only in memory: sprites need a texture, not pixels.
class BlankImage : public host::Image {
public:
    BlankImage(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const std::string& name() const override { return name_; }
    const std::vector<uint8_t>& pixels() const override { return pixels_; }

private:
    int w_, h_;
    std::string name_ = "blank";
    std::vector<uint8_t> pixels_;
};

inline Ref<CCTexture2D> blankTexture(int w = 64, int h = 64) {
    auto t = CCTexture2D::alloc();
    t->initWithTexture2D(std::make_shared<BlankImage>(w, h));
    return t;
}

class ActionsTest : public ::testing::Test {
protected:
    ActionsTest() { h.install(); }
    ~ActionsTest() override { shutDownRuntime(); }

    // Drops every runtime singleton. Fixtures whose scenes log into members call
    // it in their own destructor, before those members go.
    void shutDownRuntime() {
        test_support::purgeRuntime();
        window_ = nullptr;
    }

    static host::HeadlessHost::Options options() {
        host::HeadlessHost::Options o;
        o.width = 360;
        o.height = 640;
        return o;
    }

    // Attaches the director to a window and runs scene; the scene is entered
    // by the next frame's main loop.
    CCDirector* startDirector(const Ref<CCScene>& scene) {
        test_support::DirectorSetup setup;
        setup.multipleTouch = false;
        window_ = test_support::attachDirector(setup);
        CCDirector* d = CCDirector::sharedDirector();
        d->runWithScene(scene);
        return d;
    }

    CCActionManager* manager() { return CCActionManager::sharedManager(); }

    host::HeadlessHost h{options()};
    Ref<UIWindow> window_;
};

// Logs "name:start", "name:u=<progress>" and "name:stop"; onStep runs after
// each step (for actions that change the manager from inside a step).
class Probe : public CCIntervalAction {
public:
    Probe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

    static Ref<Probe> make(std::vector<std::string>* log, const std::string& name, float duration) {
        auto p = makeRef<Probe>(log, name);
        p->initWithDuration(duration);
        return p;
    }

    Ref<NSObject> copy() override { return make(log_, name_, duration_); }
    void startWithTarget(CCNode* target) override {
        CCIntervalAction::startWithTarget(target);
        put("start");
    }
    void stop() override {
        put("stop");
        CCIntervalAction::stop();
    }
    void step(float dt) override {
        CCIntervalAction::step(dt);
        if (onStep) onStep();
    }
    void update(float t) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, "u=%g", t);
        put(buf);
        lastUpdate = t;
    }
    Ref<CCFiniteTimeAction> reverse() override { return make(log_, name_ + "'", duration_); }

    std::function<void()> onStep;
    float lastUpdate = -1;

private:
    void put(const std::string& what) { log_->push_back(name_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

// Counts calls of its methods by name and keeps the last node it was given.
class Callee : public CCNode {
    JV_SELECTORS(Callee)
public:
    static Ref<Callee> make() {
        auto c = makeRef<Callee>();
        c->init();
        return c;
    }
    ~Callee() override { ++destroyed(); }

    void ping() { ++pings; }
    void pingNode(CCNode* node) {
        ++pings;
        lastNode = node;
    }
    void pingArgs(const Ref<CCNode>& node, bool flag, int n) {
        ++pings;
        lastNode = node.get();
        lastFlag = flag;
        lastInt = n;
    }

    static int& destroyed() {
        static int n = 0;
        return n;
    }

    int pings = 0;
    CCNode* lastNode = nullptr;
    bool lastFlag = false;
    int lastInt = 0;
};

}  // namespace actions_test
