/*
 * Gives the screen tests a headless 360 by 640 game in a known state. The constructor installs the
 * host, resets the game's static state, attaches the director and routes the menus' exits to
 * stubs; the destructor undoes the routing and purges the runtime. In between, a test starts a
 * scene, steps frames and sends touches through the same host, then reads which stub is running or
 * was made.
 */
#include "ScreensFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HeadlessDirector.h"
#include "actions/CCTransitionScene.h"
#include "game/JV.h"
#include "host/common/FileAssets.h"
#include "records/jvGameCenter.h"
#include "screens/OptionScene.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

namespace screens_test {

namespace {
// Four achievements: a plain one, a hidden one, another hidden one, one without a title.
constexpr const char* kAchievementDescriptions =
    "\"AC_A\",\"First one\",\"Done A\\nand more\",\"Do A\",\"False\"\n"
    "AC_B,Secret,Done B,Do B,True\n"
    "AC_C,Hidden done,Done C,Do C,True\n"
    "AC_D,,Done D,Do D,False\n";

// Plain white stand-ins for the two images the screens load, made once.
const std::string& assetDir() {
    // Built on the first call and kept for the whole process, so later fixtures reuse the files.
    // The process id in the path keeps test processes running side by side out of each other's
    // directory.
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        fs::path d = fs::path(testing::TempDir()) / ("jv_screens_" + std::to_string(::getpid()));
        fs::create_directories(d);
        // Four bytes a pixel, all 255: 1024 * 1024 * 4 = 4194304 bytes.
        host::writePng((d / "all_texture.png").string(), 1024, 1024,
                       std::vector<uint8_t>(1024 * 1024 * 4, 255));
        host::writePng((d / "raster_mini_pad.png").string(), 768, 8, std::vector<uint8_t>(768 * 8 * 4, 255));
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned.
        std::ofstream((d / "achievementse.txt").string()) << kAchievementDescriptions;
        return d.string();
    }();
    return dir;
}

host::HeadlessHost::Options options() {
    host::HeadlessHost::Options o;
    o.width = 360;
    o.height = 640;
    o.assetRoot = assetDir();
    return o;
}

Ref<CCScene> stub(const std::string& name, int stageNumber) {
    Ref<StubScene> s = makeRef<StubScene>();
    s->init();
    s->name = name;
    s->stageNumber = stageNumber;
    // Logged when the stub is made, whether or not it ever runs.
    ScreensTest::made().push_back({name, stageNumber});
    return s;
}

// Stand-ins for where the menus lead, recording the stage they were made for.
class StubDestinations : public screenkit::Destinations {
public:
    Ref<CCScene> stageTransition(int stage) override { return stub("StageTransitionScene", stage); }
    // No stage is passed in here, so the stub takes the value JV::stageNumber has at the time of
    // the call.
    Ref<CCScene> field() override { return stub("FieldScene", JV::stageNumber); }
    Ref<CCScene> hint() override { return stub("HintScene", JV::stageNumber); }
};
}  // namespace

std::vector<StubMade>& ScreensTest::made() {
    static std::vector<StubMade> m;
    return m;
}

ScreensTest::ScreensTest() : h(options()) {
    h.install();
    JV::resetAll();
    OptionScene::blink = false;
    jvGameCenter::resetAll();
    made().clear();

    // The launch's director set-up.
    window = test_support::attachDirector(test_support::DirectorSetup::launch());
    JV::screenSize = CCDirector::sharedDirector()->winSize();

    // Static because only its address is handed over: it must outlive this constructor.
    static StubDestinations destinations;
    screenkit::setDestinations(&destinations);
}

ScreensTest::~ScreensTest() {
    screenkit::setDestinations(nullptr);
    test_support::purgeRuntime();
    window = nullptr;
    JV::player = {};
}

void ScreensTest::start(const Ref<CCScene>& scene) {
    CCDirector::sharedDirector()->runWithScene(scene);
    frames(1);
}

void ScreensTest::frames(int n) { test_support::runFrames(h, n); }

bool ScreensTest::runUntil(const std::function<bool()>& pred, int max) {
    return test_support::runUntil(h, pred, max);
}

void ScreensTest::touch(host::TouchPhase phase, CGPoint at, int tapCount) {
    test_support::touchFrame(h, phase, at, tapCount);
}

void ScreensTest::tap(CGPoint at, int tapCount) {
    touch(host::TouchPhase::Began, at, tapCount);
    touch(host::TouchPhase::Ended, at, tapCount);
}

// Null when the running scene is not a stub.
StubScene* ScreensTest::runningStub() {
    return dynamic_cast<StubScene*>(CCDirector::sharedDirector()->runningScene().get());
}

}  // namespace screens_test
