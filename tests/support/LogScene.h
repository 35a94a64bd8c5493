// A scene that writes its lifecycle into a shared log as "name:what", so a
// test can compare the order of enter, didFinish, exit, cleanup (and draw).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/CCScene.h"

namespace test_support {

using Log = std::vector<std::string>;

struct LogSceneOptions {
    // Poses as a transition, which the director treats apart.
    bool transition = false;
    // Logs its draws too; a transition draws its scenes on every frame.
    bool draws = true;
};

class LogScene : public Scene2D::CCScene {
public:
    using Options = LogSceneOptions;

    LogScene(Log* log, std::string name, Options options)
        : log_(log), name_(std::move(name)), options_(options) {}
    static Ref<LogScene> make(Log* log, const std::string& name, Options options = {}) {
        auto s = makeRef<LogScene>(log, name, options);
        s->init();
        return s;
    }

    bool isTransition() const override { return options_.transition; }
    void onEnter() override {
        put("enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        put("didFinish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        put("exit");
        CCScene::onExit();
    }
    void cleanup() override {
        put("cleanup");
        CCScene::cleanup();
    }
    void draw() override {
        if (options_.draws)
            put("draw");
        else
            CCScene::draw();
    }
    void put(const std::string& what) { log_->push_back(name_ + ":" + what); }

private:
    Log* log_;
    std::string name_;
    Options options_;
};

}  // namespace test_support
