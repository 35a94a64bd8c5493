// A headless host with a stand-in atlas, a director set up the way the launch
// does it, and stand-in destinations for the scenes the menus lead
// to (the field, the stage announcement, the hint) that record how they were
// made. Fresh game state and runtime singletons per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "ShownTexts.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/CCDirector.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"
#include "runtime/UIView.h"

namespace screens_test {

// A scene made in place of one not built here.
class StubScene : public Scene2D::CCScene {
public:
    std::string name;
    int stageNumber = 0;
};

struct StubMade {
    std::string name;
    int stageNumber = 0;
};

class ScreensTest : public ::testing::Test {
public:
    // The stand-in scenes made so far, in order.
    static std::vector<StubMade>& made();

protected:
    ScreensTest();
    ~ScreensTest() override;

    void start(const Ref<Scene2D::CCScene>& scene);
    void frames(int n);
    // Runs frames until pred holds; false after max frames.
    bool runUntil(const std::function<bool()>& pred, int max = 200);

    // A touch down (with the host's tap count) in this frame, up in the next.
    void tap(CGPoint at, int tapCount = 1);
    void touch(host::TouchPhase phase, CGPoint at, int tapCount = 1);

    // The layer of the running scene (the first child) as T, or null.
    template <class T>
    T* running() {
        return test_support::runningLayer<T>();
    }
    // Runs until a layer of class T is running (the fade takes about a second).
    template <class T>
    T* waitFor(int max = 120) {
        T* layer = nullptr;
        runUntil([&] { return (layer = running<T>()) != nullptr; }, max);
        return layer;
    }
    StubScene* runningStub();

    static bool textShown(const std::string& text) { return test_support::textShown(text); }
    static std::vector<std::string> shownTexts() { return test_support::shownTexts(); }

    host::HeadlessHost h;
    Ref<UIWindow> window;
};

}  // namespace screens_test
