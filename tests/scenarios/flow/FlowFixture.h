// A headless host over the baked assets (atlas, maps, texts), a director set
// up the way the launch does it, every scene registered, and fresh game state
// and runtime singletons per test. Tests skip when the assets are not baked.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "ShownTexts.h"
#include "actions/CCTransitionScene.h"
#include "game/FieldScene.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/CCDirector.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"
#include "runtime/UIView.h"

namespace flow_test {

class FlowTest : public ::testing::Test {
protected:
    FlowTest();
    ~FlowTest() override;
    void SetUp() override;

    // Runs scene and enters it.
    void start(const Ref<Scene2D::CCScene>& scene);
    // A real play field of JV::stageNumber, running.
    FieldScene* startField();
    void frames(int n);
    bool runUntil(const std::function<bool()>& pred, int max);

    void touch(host::TouchPhase phase, CGPoint at);
    // Down in one frame, up in the next.
    void tap(CGPoint at);

    // The layer of the scene the director is about to show or shows (through a
    // transition), or null.
    template <class T>
    T* incoming() {
        Scene2D::CCDirector* d = Scene2D::CCDirector::sharedDirector();
        Ref<Scene2D::CCScene> s = d->nextScene() ? d->nextScene() : d->runningScene();
        if (auto* t = dynamic_cast<Scene2D::CCTransitionScene*>(s.get())) s = t->getInScene();
        if (!s || !s->children() || s->children()->count() == 0) return nullptr;
        return dynamic_cast<T*>(s->children()->objectAtIndex(0).get());
    }
    // The layer of the running scene once no transition stands in between.
    template <class T>
    T* running() {
        return test_support::runningLayer<T>();
    }

    static std::vector<std::string> shownTexts() { return test_support::shownTexts(); }
    static bool textShown(const std::string& text) { return test_support::textShown(text); }
    // Whether an active host text object shows exactly text.
    bool hostTextShown(const std::string& text);

    host::HeadlessHost h;
    Ref<UIWindow> window;
};

}  // namespace flow_test
