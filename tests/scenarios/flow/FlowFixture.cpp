/*
 * Gives each flow test a 360 by 640 headless host with fresh game state, drives frames and touches
 * through it, and takes the runtime down afterwards. The constructor installs the host first,
 * resets and loads the game's data, then attaches the director, whose window size becomes the
 * game's screen size. SetUp runs after all that and skips the test body when a baked asset is
 * absent.
 */
#include "FlowFixture.h"

#include <filesystem>

#include "HeadlessDirector.h"
#include "foundation/NSLocalizedString.h"
#include "game/JV.h"
#include "records/jvGameCenter.h"
#include "screens/ScreenExits.h"

using namespace Scene2D;

namespace flow_test {

namespace {
host::HeadlessHost::Options options() {
    host::HeadlessHost::Options o;
    o.width = 360;
    o.height = 640;
    o.assetRoot = JOVARIN_ASSET_DIR;
    return o;
}

// One absent file out of the eight is enough to skip.
bool assetsBaked() {
    namespace fs = std::filesystem;
    for (const char* f : {"all_texture.png", "story_text.txt", "rescue_text.txt", "hint_text.txt", "sky1.tmx",
                          "window.tmx", "scene6.tmx", "scene_hint.tmx"})
        if (!fs::exists(fs::path(JOVARIN_ASSET_DIR) / f)) return false;
    return true;
}
}  // namespace

FlowTest::FlowTest() : h(options()) {
    h.install();
    JV::resetAll();
    JV::loadStoryText();
    jvGameCenter::resetAll();
    NS::setLanguageOverride("E");

    window = test_support::attachDirector(test_support::DirectorSetup::launch());
    JV::screenSize = CCDirector::sharedDirector()->winSize();

    installFieldExits();
}

FlowTest::~FlowTest() {
    // Runs while h still exists, since members are destroyed only after this body.
    test_support::purgeRuntime();
    window = nullptr;
    // JV's statics outlive the fixture, so what a test left in them is dropped before the next
    // test.
    JV::player = {};
    JV::lightningManager = nullptr;
    JV::ads = nullptr;
    NS::setLanguageOverride("");
}

void FlowTest::SetUp() {
    if (!assetsBaked()) GTEST_SKIP() << "the assets are not baked in " << JOVARIN_ASSET_DIR;
}

void FlowTest::start(const Ref<CCScene>& scene) {
    CCDirector::sharedDirector()->runWithScene(scene);
    // The frame lets the scene be entered before a caller asks for running().
    frames(1);
}

FieldScene* FlowTest::startField() {
    start(FieldScene::scene(JV::stageNumber));
    return running<FieldScene>();
}

void FlowTest::frames(int n) { test_support::runFrames(h, n); }

bool FlowTest::runUntil(const std::function<bool()>& pred, int max) {
    return test_support::runUntil(h, pred, max);
}

void FlowTest::touch(host::TouchPhase phase, CGPoint at) { test_support::touchFrame(h, phase, at); }

void FlowTest::tap(CGPoint at) {
    touch(host::TouchPhase::Began, at);
    touch(host::TouchPhase::Ended, at);
}

bool FlowTest::hostTextShown(const std::string& text) {
    for (const auto& o : h.draw().all())
        if (o->active && o->text.text == text) return true;
    return false;
}

}  // namespace flow_test
