// A headless host per test and fresh runtime singletons afterwards, so each
// test starts from nothing and leaves nothing behind for the leak checker.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/CCAction.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCDirector.h"
#include "runtime/CCLayer.h"
#include "runtime/CCNode.h"
#include "runtime/CCScene.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"

namespace rt {

using namespace Scene2D;

class RuntimeTest : public ::testing::Test {
protected:
    static host::HeadlessHost::Options options() {
        host::HeadlessHost::Options o;
        o.width = 360;
        o.height = 640;
        return o;
    }
    void SetUp() override { h.install(); }
    void TearDown() override { test_support::purgeRuntime(/*renderCaches=*/false); }

    host::HeadlessHost h{options()};
};

// Counts live instances of the recording classes below.
inline int& liveNodes() {
    static int n = 0;
    return n;
}

// A node that writes what happens to it into a shared log.
class LogNode : public CCNode {
    JV_SELECTORS(LogNode)
public:
    LogNode(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {
        ++liveNodes();
    }
    ~LogNode() override { --liveNodes(); }

    static Ref<LogNode> make(std::vector<std::string>* log, const std::string& name) {
        auto n = makeRef<LogNode>(log, name);
        n->init();
        return n;
    }

    void onEnter() override {
        CCNode::onEnter();
        put("enter");
    }
    void onExit() override {
        put("exit");
        CCNode::onExit();
    }
    void onEnterTransitionDidFinish() override {
        put("didFinish");
        CCNode::onEnterTransitionDidFinish();
    }
    void cleanup() override {
        put("cleanup");
        CCNode::cleanup();
    }
    void draw() override { put("draw"); }

    // Scheduled steps.
    void tickA(float dt) {
        put("A");
        args.push_back(dt);
        if (onTick) onTick();
    }
    void tickB(float dt) {
        put("B");
        args.push_back(dt);
        if (onTick) onTick();
    }

    void put(const std::string& what) {
        if (log_) log_->push_back(name_ + ":" + what);
    }

    std::vector<float> args;
    std::function<void()> onTick;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace rt
