// The whole game in a real window: every window shape shows the whole
// portrait game, full screen fills the display, the mouse keeps its logical
// point, every way of closing the window saves, a lost focus pauses a stage.
// Runs only with a display (xvfb-run gives one); scripts/test runs these on
// several screen sizes, with and without a window manager.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopWindowFixture.h"
#include "TempDir.h"
#include "XClient.h"
#include "app/Driver.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvFont.h"
#include "host/common/FileAssets.h"
#include "host/common/SqliteStore.h"
#include "host/desktop/DesktopHost.h"
#include "runtime/CCDirector.h"

namespace {

// The pixels are rows from the top down, four bytes each: in a 540-wide picture, x 10 and yDown 2
// start at byte (2 * 540 + 10) * 4 = 4360. A channel below 8 counts as dark, so slight rounding
// does not fail a bar, and alpha is ignored.
bool black(const std::vector<uint8_t>& px, int w, int x, int yDown) {
    size_t i = (size_t(yDown) * size_t(w) + size_t(x)) * 4;
    return px[i] < 8 && px[i + 1] < 8 && px[i + 2] < 8;
}

// Holds one real window with the game running in it. start opens the host, launches the game and,
// for a stage, adds the bot; frame and until move it on; TearDown takes everything apart again.
// Its own data directory keeps each test's saves apart from those of other tests.
class DesktopWindowGame : public ::testing::Test {
protected:
    struct Start {
        int w = 540, h = 960;
        bool fullscreen = false;
        // With 0 the game stays at its normal start and no driver is made.
        int stage = 0;  // a story stage played by the bot
    };

    // Without a display no window test runs (a skip inside start() would
    // only leave start()).
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    }

    void start(const Start& s) {
        dir = test_support::makeTempDir("jv-window-game");
        ASSERT_FALSE(dir.empty());
        host::DesktopHost::Options o;
        o.width = s.w;
        o.height = s.h;
        o.fullscreen = s.fullscreen;
        o.assetRoot = JOVARIN_ASSET_DIR;
        o.dataDir = dir;
        o.audio = false;
        // The icon is a 32 by 32 cell of the atlas; the icon test below compares the window's
        // property with this same cell.
        o.icon = {"all_texture", int(JV::texPonytail.x), int(JV::texPonytail.y), 32, 32};
        h = std::make_unique<host::DesktopHost>(o);
        std::string error;
        ASSERT_TRUE(h->open(error)) << error;
        h->install();
        app::Options ao;
        ao.startStage = s.stage;
        ao.autoplay = s.stage > 0;
        app::launchGame(ao);
        // Set before the next assertion, so TearDown shuts the game down even when the start
        // options are refused.
        launched = true;
        ASSERT_TRUE(app::applyStartOptions(ao));
        if (ao.autoplay) driver = std::make_unique<app::Driver>(ao, h->host(), app::ScriptPlayer{}, nullptr);
    }
    void TearDown() override {
        // The driver was given the host, so it goes first. The game is then shut down while its
        // host is still there, and the window goes after it.
        driver.reset();
        if (launched) app::shutdownGame();
        test_support::pinLoadedLibraries();
        h.reset();
        // dir is empty when the directory could not be made or start was not called.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // The bot's touches for frame f go in before the host runs, and the bot sees the result only
    // if the window is still open. The count rises either way; false means the window has closed.
    bool frame() {
        if (driver) h->injectTouches(driver->touchesFor(f));
        bool open = h->runFrame();
        if (driver && open) driver->afterFrame(f);
        ++f;
        return open;
    }
    // Frames until the condition holds; false if it never did within n.
    bool until(const std::function<bool()>& done, int n) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // When the window closes it is tested one last time, because the closing frame may have
        // met it.
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            if (!frame()) return done();
        }
        return done();
    }
    // Compares drawable pixels, not window coordinates, as the two differ on a scaled display.
    bool drawableIs(int w, int hh) const {
        int dw, dh;
        h->drawableSize(dw, dh);
        return dw == w && dh == hh;
    }
    // Gives the first visible text that starts with prefix, or null. The result is a copy in one
    // static slot: it stays valid after the loop, but the next successful call overwrites it, so
    // two results cannot be held at once.
    static const jvFont::ScreenText* text(const std::string& prefix) {
        static jvFont::ScreenText found;
        for (const auto& t : jvFont::visibleTexts())
            if (t.text.rfind(prefix, 0) == 0) return &(found = t);
        return nullptr;
    }
    bool titleShown() const { return text("TAP TO START") != nullptr; }

    // The canvas is centred, fills the drawable one way, and everything
    // outside it is black while the game shows inside it.
    void expectCenteredCanvas(const std::string& shot) {
        int dw, dh;
        h->drawableSize(dw, dh);
        host::PixelRect c = h->presentation().canvas;
        EXPECT_GT(c.h, c.w) << "portrait";
        // An odd remainder cannot be split evenly. In a 1280 by 720 window a 9:16 canvas is 405
        // wide and leaves 875, so x may be 437 or 438.
        EXPECT_NEAR(c.x, (dw - c.w) / 2, 1);
        EXPECT_NEAR(c.y, (dh - c.h) / 2, 1);
        EXPECT_TRUE(c.w == dw || c.h == dh) << c.w << "x" << c.h << " in " << dw << "x" << dh;
        int w, hh;
        std::vector<uint8_t> px;
        ASSERT_TRUE(h->readPixels(w, hh, px));
        int lit = 0;
        // Every fourth pixel each way is looked at, one in sixteen.
        for (int y = 0; y < hh; y += 4)
            for (int x = 0; x < w; x += 4) {
                // Rows are read from the top down, while the canvas's y counts up from the bottom,
                // so row y lies at height hh - 1 - y. With 960 rows, row 0 is at height 959.
                bool inside = x >= c.x && x < c.x + c.w && hh - 1 - y >= c.y && hh - 1 - y < c.y + c.h;
                if (!inside) {
                    ASSERT_TRUE(black(px, w, x, y)) << "a bar at " << x << "," << y;
                }
                lit += inside && !black(px, w, x, y);
            }
        // Without this a wholly black picture would pass the check of the bars.
        EXPECT_GT(lit, 200) << "the game shows in the canvas";
        int sw, sh;
        h->displaySize(sw, sh);
        // The display size is part of the name, so runs on several screens do not overwrite each
        // other's pictures.
        h->screenshot(std::string(JOVARIN_SHOT_DIR) + "/window-" + shot + "-on-" + std::to_string(sw) + "x" +
                      std::to_string(sh) + ".png");
    }

    std::unique_ptr<host::DesktopHost> h;
    std::unique_ptr<app::Driver> driver;
    std::string dir;
    bool launched = false;
    uint64_t f = 0;
};

struct Shape {
    const char* name;
    int w, h;
    bool fullscreen;
    float hiY;       // the high-score line: the same on every monitor
    float logicalW;  // the layout's width: 360 for every 9:16 window
};

class DesktopWindowShapes : public DesktopWindowGame, public ::testing::WithParamInterface<Shape> {};

TEST_P(DesktopWindowShapes, ShowTheWholePortraitGame) {
    const Shape& s = GetParam();
    start({s.w, s.h, s.fullscreen});
    if (s.fullscreen) {
        // Full screen is not in force at once, so the drawable gets up to 60 frames to reach the
        // display's size.
        int sw, sh;
        h->displaySize(sw, sh);
        ASSERT_TRUE(until([&] { return drawableIs(sw, sh); }, 60)) << "full screen fills " << sw << "x" << sh;
    }
    ASSERT_TRUE(until([&] { return titleShown(); }, 300));
    for (int i = 0; i < 5; ++i) frame();  // the fade settles
    EXPECT_EQ(JV::safeTop, 0) << "a desktop window has no notch";
    EXPECT_EQ(JV::safeBottom, 0);
    EXPECT_GT(JV::screenSize.height, JV::screenSize.width);
    // Checks each text's position in logical points, not how far its letters extend from there.
    for (const auto& t : jvFont::visibleTexts()) {
        EXPECT_GE(t.x, 0) << t.text;
        EXPECT_LE(t.x, JV::screenSize.width) << t.text;
        EXPECT_GE(t.y, 0) << t.text;
        EXPECT_LE(t.y, JV::screenSize.height) << t.text;
    }
    const jvFont::ScreenText* hi = text("HI ");
    // The pointer is used below, so the test must stop here if the line is not shown.
    ASSERT_TRUE(hi);
    EXPECT_NEAR(hi->y, s.hiY, 0.5);
    EXPECT_EQ(JV::screenSize.width, s.logicalW);
    expectCenteredCanvas(s.name);
}

// The 9:16, wide and full-screen cases share one layout, 360 wide with the line at 630. The three
// taller windows put the line at 728, and the taller the shape, the narrower the layout: a height
// of 2.17 widths gives 340, 2.22 gives 332 and 2.33 gives 316.
INSTANTIATE_TEST_SUITE_P(, DesktopWindowShapes,
                         ::testing::Values(Shape{"default", 540, 960, false, 630, 360},
                                           Shape{"1280x720", 1280, 720, false, 630, 360},
                                           Shape{"540x1170", 540, 1170, false, 728, 340},
                                           Shape{"540x1260", 540, 1260, false, 728, 316},
                                           Shape{"720x1600", 720, 1600, false, 728, 332},
                                           Shape{"fullscreen", 540, 960, true, 630, 360}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopWindowGame, F11FillsTheScreenAndGivesTheWindowBack) {
    start({});
    int sw, sh;
    h->displaySize(sw, sh);
    ASSERT_TRUE(until([&] { return titleShown(); }, 300));
    h->simulateKey("F11");
    ASSERT_TRUE(until([&] { return drawableIs(sw, sh); }, 60));
    EXPECT_TRUE(h->fullscreen());
    // Runs a further frame at the new size before the pixels are read back.
    frame();
    expectCenteredCanvas("f11");
    h->simulateKey("F11");
    // The second press must bring back the size the window had before, which start({}) left at its
    // default.
    EXPECT_TRUE(until([&] { return drawableIs(540, 960); }, 60));
    EXPECT_FALSE(h->fullscreen());
}

TEST_F(DesktopWindowGame, AClickKeepsItsLogicalPointInEveryShape) {
    start({});
    std::vector<host::Touch> seen;
    // Listens from inside the frame, since a touch is in its Began phase only briefly. Just
    // presses are collected, so one click adds one entry.
    h->host().frames->add([&] {
        for (const auto& t : h->host().touches->touches())
            if (t.phase == host::TouchPhase::Began) seen.push_back(t);
    });
    // A click at a drawable pixel (y down), through the window's coordinates.
    auto click = [&](float px, float pyDown) {
        int ww, wh, dw, dh;
        h->windowSize(ww, wh);
        h->drawableSize(dw, dh);
        // Mouse events take window coordinates, so drawable pixels are scaled down: with a window
        // 270 wide and a drawable 540 wide, pixel 270 becomes 135.
        float wx = px * float(ww) / float(dw), wy = pyDown * float(wh) / float(dh);
        seen.clear();
        h->simulateMouse(true, wx, wy);
        h->simulateMouse(false, wx, wy);
        // Two frames leave time for both the press and the release to be delivered before the
        // result is read.
        frame();
        frame();
    };
    auto checkShape = [&](const char* shape) {
        SCOPED_TRACE(shape);
        int dw, dh;
        h->drawableSize(dw, dh);
        // The canvas's y counts from the bottom, but a click's y runs down from the top, so the
        // gap above the canvas is dh - c.y - c.h.
        host::PixelRect c = h->presentation().canvas;
        // A quarter in from the left, a third down from the top of the canvas.
        click(float(c.x) + 0.25f * float(c.w), float(dh - c.y - c.h) + c.h / 3.0f);
        ASSERT_EQ(seen.size(), 1u);
        CGPoint p = Scene2D::CCDirector::sharedDirector()->convertToGL(CGPoint(seen[0].x, seen[0].y));
        EXPECT_NEAR(p.x, 0.25f * JV::screenSize.width, 1.5);
        // convertToGL gives y upwards, so a third down from the top is two thirds of the height:
        // 426.7 on a screen 640 points high. The tolerance of 1.5 points covers rounding to whole
        // pixels.
        EXPECT_NEAR(p.y, JV::screenSize.height * 2 / 3.0f, 1.5);
        // A narrower bar leaves no room for a click that is clearly outside the canvas.
        if (c.x >= 4) {  // on the bar beside the canvas: no touch
            click(float(c.x) / 2, float(dh) / 2);
            EXPECT_TRUE(seen.empty());
        }
    };
    frame();
    checkShape("540x960");
    h->setWindowSize(1280, 720);
    ASSERT_TRUE(until([&] { return drawableIs(1280, 720); }, 60));
    checkShape("1280x720");
    h->toggleFullscreen();
    int sw, sh;
    h->displaySize(sw, sh);
    ASSERT_TRUE(until([&] { return drawableIs(sw, sh); }, 60));
    checkShape("full screen");
}

TEST_F(DesktopWindowGame, TheWindowHasTheGirlAsItsIcon) {
    start({});
    test_support::XClient x;
    ASSERT_TRUE(x.connected());
    std::vector<unsigned long> v = x.cardinals(h->x11Window(), "_NET_WM_ICON");
    // The property holds the width, the height and then one ARGB value per pixel: 2 + 4096 = 4098
    // entries. The 32-pixel cell is doubled to 64.
    ASSERT_EQ(v.size(), 2u + 64u * 64u);
    EXPECT_EQ(v[0], 64u);
    EXPECT_EQ(v[1], 64u);
    // The atlas's pixels, each a 2 × 2 block, as ARGB.
    host::FileAssets assets(JOVARIN_ASSET_DIR);
    host::ImageRef atlas = assets.loadImage("all_texture");
    ASSERT_TRUE(atlas);
    int mismatched = 0, opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Halving x and y sends each 2 × 2 block to one atlas pixel: icon pixel (5, 3) reads
            // cell pixel (2, 1). The cell's corner is added before the row is turned into a byte
            // offset.
            const uint8_t* p = &atlas->pixels()[(size_t(JV::texPonytail.y + y / 2) * size_t(atlas->width()) +
                                                 size_t(JV::texPonytail.x + x / 2)) *
                                                4];
            // Turns RGBA bytes into one value with alpha on top: opaque red, 255 0 0 255, becomes
            // 0xFFFF0000.
            unsigned long argb = (unsigned long)p[3] << 24 | (unsigned long)p[0] << 16 | p[1] << 8 | p[2];
            mismatched += v[2 + size_t(y) * 64 + size_t(x)] != argb;
            opaque += p[3] == 255;
        }
    EXPECT_EQ(mismatched, 0);
    // An empty cell would match itself pixel for pixel, so the match alone is not enough. Each
    // atlas pixel is counted four times, so over 400 means more than 100 opaque pixels of the
    // cell's 1024.
    EXPECT_GT(opaque, 400) << "the sprite, not an empty cell";
}

// Destroyed comes from another client of the display; the other three are signals sent to the
// process.
enum class Close { Destroyed, Hangup, Terminate, Interrupt };

const char* closeName(Close c) {
    switch (c) {
        case Close::Destroyed:
            return "Destroyed";
        case Close::Hangup:
            return "Hangup";
        case Close::Terminate:
            return "Terminate";
        case Close::Interrupt:
            return "Interrupt";
    }
    return "";
}

class DesktopWindowClosed : public DesktopWindowGame, public ::testing::WithParamInterface<Close> {};

TEST_P(DesktopWindowClosed, SavesAsANormalCloseDoes) {
    start({});
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(frame());
    JV::rescuedCount = 7;  // a change made since the last save
    switch (GetParam()) {
        case Close::Destroyed: {
            // A connection of its own makes the destroy come from outside the game.
            test_support::XClient x;
            ASSERT_TRUE(x.connected());
            x.destroy(h->x11Window());
            break;
        }
        case Close::Hangup:
            // The signal goes to the test's own process, and its default action would end the
            // test, so it has to be caught for the frames below to run at all. The same holds for
            // the two cases after it.
            std::raise(SIGHUP);
            break;
        case Close::Terminate:
            std::raise(SIGTERM);
            break;
        case Close::Interrupt:
            std::raise(SIGINT);
            break;
    }
    bool closed = false;
    // The close may be noticed some frames after it happened, so up to 60 are allowed.
    for (int i = 0; i < 60 && !closed; ++i) closed = !frame();
    ASSERT_TRUE(closed);
    // Read before TearDown shuts the game down, so the save must already be done when frame
    // reports the close.
    host::SqliteStore saved(dir);
    // An absent key reads as 0, so a run that saved nothing cannot pass.
    EXPECT_EQ(saved.getInt("rescuedCount", 0), 7);
    EXPECT_EQ(saved.getInt("version", 0), JV::kVersion);
}

INSTANTIATE_TEST_SUITE_P(, DesktopWindowClosed,
                         ::testing::Values(Close::Destroyed, Close::Hangup, Close::Terminate,
                                           Close::Interrupt),
                         [](const auto& info) { return std::string(closeName(info.param)); });

enum class Away { AnotherWindowTakesTheFocus, Hidden };

class DesktopWindowAway : public DesktopWindowGame, public ::testing::WithParamInterface<Away> {};

TEST_P(DesktopWindowAway, DuringAStagePausesAndWritesTheSnapshot) {
    // Stage 1 starts with the bot, as a stage above 0 turns autoplay on.
    start({540, 960, false, 1});
    auto playing = [] {
        FieldScene* field = FieldScene::current();
        return field && field->state().isStartMove && JV::isInPlay;
    };
    ASSERT_TRUE(until(playing, 900)) << "the bot never started the stage";
    ASSERT_FALSE(FieldScene::current()->state().isPause);
    test_support::XClient x;
    ASSERT_TRUE(x.connected());
    uint64_t other = 0;
    if (GetParam() == Away::AnotherWindowTakesTheFocus) {
        // Gives the game the focus first, so that there is one to lose even where no window
        // manager hands it out.
        x.focus(h->x11Window());
        frame();
        other = x.createWindow();
        // X gives the focus only to a window that is viewable, so the new one gets a few frames to
        // appear.
        for (int i = 0; i < 3; ++i) frame();
        x.focus(other);
    } else {
        x.unmap(h->x11Window());
    }
    // The field is asked for anew on each try, and the null check comes before its state is read.
    EXPECT_TRUE(until([] { return FieldScene::current() && FieldScene::current()->state().isPause; }, 30));
    host::SqliteStore saved(dir);
    // Read while the game is still running, so the snapshot must have been written at the pause
    // and not at a later close.
    EXPECT_EQ(saved.getInt("inGame_isInPlay", 0), 1);
    EXPECT_EQ(saved.getInt("inGame_stageNumber", -1), JV::stageNumber);
    // other stays 0 in the Hidden case, where no second window was made.
    if (other) x.destroy(other);
}

INSTANTIATE_TEST_SUITE_P(, DesktopWindowAway,
                         ::testing::Values(Away::AnotherWindowTakesTheFocus, Away::Hidden),
                         [](const auto& info) {
                             return std::string(info.param == Away::Hidden ? "Hidden"
                                                                           : "AnotherWindowTakesTheFocus");
                         });

}  // namespace

namespace {

// The real binary in a child process, which a failed check never leaves running.
class GameProcess {
public:
    // The frame limit also bounds a game that overlooks being closed: it ends by itself after 3000
    // frames unless the caller asks for another number.
    GameProcess(const std::string& dir, const std::string& errFile, const char* frames = "3000") {
        // If the fork fails, pid_ is -1, which is why callers check that pid() is above 0 before
        // going on.
        pid_ = fork();
        if (pid_ == 0) {
            // Nothing of ctest's pipes stays open in the game.
            if (!std::freopen(errFile.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
                _exit(127);
            execl(JOVARIN_BINARY, JOVARIN_BINARY, "--data", dir.c_str(), "--frames", frames, "--ads", "off",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves at once, so the child does not run the
            // test program's exit handlers or flush buffers it copied in the fork.
            _exit(127);
        }
    }
    // waitpid with WNOHANG gives 0 while the child still runs, and only then is it killed and
    // reaped. After ended() pid_ is 0, so a number the system may have given to another process is
    // not signalled.
    ~GameProcess() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same child a second time.
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    pid_t pid() const { return pid_; }

    // The game's window, once it shows (0 if it did not within 10 s).
    uint64_t window(test_support::XClient& x) const {
        uint64_t w = 0;
        // 200 waits of 50 ms make up the 10 s.
        for (int i = 0; i < 200 && !w; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            w = x.windowOfProcess(pid_);
        }
        return w;
    }
    // Waits up to `limit` for the game to end; a game still running then is
    // killed and the result is false.
    bool ended(std::chrono::milliseconds limit, int& status) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t done = 0;
        // waitpid comes first in the condition, so a game that has ended is noticed even when the
        // deadline has just passed. The steady clock is not moved by changes to the system time.
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        // The child has been reaped on either path, so its number is given up here. Call ended
        // once only: with 0, waitpid would wait for any child of the process group.
        pid_ = 0;
        return done != 0;
    }

private:
    pid_t pid_ = -1;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real binary, closed from outside while it runs.
TEST(DesktopWindowBinary, EndsSavedWhenClosedOrWhenItsDisplayIsLost) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    struct Case {
        const char* name;
        bool loseDisplay;  // else SIGTERM
        int exitCode;
    };
    test_support::XClient x;
    ASSERT_TRUE(x.connected());
    for (const Case& c : {Case{"SIGTERM", false, 0}, Case{"lost display", true, 1}}) {
        SCOPED_TRACE(c.name);
        std::string dir = test_support::makeTempDir("jv-window-binary");
        ASSERT_FALSE(dir.empty());
        std::string errFile = dir + "/stderr.txt";
        GameProcess game(dir, errFile);
        ASSERT_GT(game.pid(), 0);
        uint64_t window = game.window(x);
        EXPECT_NE(window, 0u) << "no window of the game appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the title runs
        // Losing the display needs a window to name the client by. If none appeared, SIGTERM is
        // sent instead, so the game is still told to end.
        if (c.loseDisplay && window)
            x.killClient(window);
        else
            kill(game.pid(), SIGTERM);
        int status = 0;
        EXPECT_TRUE(game.ended(std::chrono::seconds(10), status)) << "the game did not end";
        // The game must exit by itself; a process that a signal ended has no exit code to compare.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        // A lost display must leave exactly this one line on standard error, and a plain SIGTERM
        // nothing.
        if (c.loseDisplay)
            EXPECT_EQ(readFile(errFile),
                      "jovarin: the connection to the display was lost; the game was saved\n");
        else
            EXPECT_EQ(readFile(errFile), "");
        {
            host::SqliteStore saved(dir);
            EXPECT_EQ(saved.getInt("version", 0), JV::kVersion) << "saved at the end";
        }
        std::filesystem::remove_all(dir);
    }
}

// A window destroyed by another client must end the game every time, however
// the destroy falls against the game's frame and the window manager's work:
// the exit once hung at random waiting for an event about the gone window.
// Busy threads beside it shift those timings as a loaded machine does.
TEST(DesktopWindowBinary, EndsEveryTimeItsWindowIsDestroyed) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    test_support::XClient x;
    ASSERT_TRUE(x.connected());
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
        load.emplace_back([&stop] {
            // volatile keeps the compiler from removing the counting, so the thread really uses
            // the processor.
            volatile uint64_t n = 0;
            while (!stop.load(std::memory_order_relaxed)) n = n + 1;
        });
    // Stops and joins the threads on every way out, including an assertion that returns early; a
    // thread destroyed while joinable would end the program. It is declared after the flag and the
    // vector, so it is destroyed before them.
    struct StopLoad {
        std::atomic<bool>& stop;
        std::vector<std::thread>& load;
        ~StopLoad() {
            stop = true;
            for (auto& t : load) t.join();
        }
    } stopLoad{stop, load};
    const int kRounds = 12;
    // The wait before the destroy grows by 37 ms a round, from 200 ms in the first to 607 ms in
    // the twelfth.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::string dir = test_support::makeTempDir("jv-window-destroyed");
        ASSERT_FALSE(dir.empty());
        std::string errFile = dir + "/stderr.txt";
        GameProcess game(dir, errFile);
        ASSERT_GT(game.pid(), 0);
        uint64_t window = game.window(x);
        ASSERT_NE(window, 0u) << "no window of the game appeared";
        // Destroyed at a different point of the game's frame each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + 37 * round));
        x.destroy(window);
        int status = 0;
        // A hang shows up here: after 20 s the game is killed and ended gives false, which also
        // stops the remaining rounds.
        ASSERT_TRUE(game.ended(std::chrono::seconds(20), status))
            << "the game did not end within 20 s of its window's destruction";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << ": " << readFile(errFile);
        {
            host::SqliteStore saved(dir);
            EXPECT_EQ(saved.getInt("version", 0), JV::kVersion) << "saved at the end";
        }
        std::filesystem::remove_all(dir);
    }
}

// A run the frame count ends keeps what the game would keep at a close.
TEST(DesktopWindowBinary, ARunEndedByItsFrameCountSaves) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    std::string dir = test_support::makeTempDir("jv-window-frames");
    ASSERT_FALSE(dir.empty());
    std::string errFile = dir + "/stderr.txt";
    // Nothing closes this game from outside; it has to stop by itself after 45 frames.
    GameProcess game(dir, errFile, "45");
    ASSERT_GT(game.pid(), 0);
    int status = 0;
    ASSERT_TRUE(game.ended(std::chrono::seconds(60), status)) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ": " << readFile(errFile);
    {
        host::SqliteStore saved(dir);
        EXPECT_EQ(saved.getInt("version", 0), JV::kVersion) << "saved at the end";
    }
    std::filesystem::remove_all(dir);
}

// The sprite benchmark's figure is per step: as fast as the window goes, each
// drawn frame steps its scene once, and the report says how many steps ran.
TEST(DesktopWindowBinary, TheSpriteBenchmarkStepsItsSceneEveryFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    std::string dir = test_support::makeTempDir("jv-window-bench");
    ASSERT_FALSE(dir.empty());
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    // timeout sends its signal after 60 s and kills the game 5 s later if it is still there, so a
    // hang gives a non-zero result and does not block the test.
    const std::string cmd = "timeout -k 5 60 " + std::string(JOVARIN_BINARY) + " --window 90x160 --ads off --data " +
                            dir + " --bench-sprites 50 --frames 40 >" + out + " 2>" + err;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(err);
    const std::string said = readFile(out);
    // The blank after the second 40 matters: without it, 400 steps would match too.
    EXPECT_NE(said.find("frames 40 steps 40 "), std::string::npos) << said;
    std::filesystem::remove_all(dir);
}

// Standard output closed by whoever started the game: a window run ends as
// usual, and nothing meant for standard output lands in a file or in the
// display connection that took its number.
TEST(DesktopWindowBinary, WithStandardOutputClosedEndsAndWritesIntoNothingElse) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    std::string dir = test_support::makeTempDir("jv-window-closed-stdout");
    ASSERT_FALSE(dir.empty());
    const std::string rec = dir + "/rec.txt", err = dir + "/err.txt", code = dir + "/code.txt";
    struct Case {
        std::string args;
        int code;
        // Compared with the beginning of standard error only, so an empty text accepts whatever
        // was written there.
        std::string said;
    } cases[] = {
        {"--frames 60 --record " + rec, 0, ""},
        {"--frames 60 --bench-sprites 20", 1, "jovarin: standard output: could not be written"},
        {"--frames 60 --state-json - --record " + rec, 2, "jovarin: --state-json -: standard output is closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A recording left by the case before must not be read as this one's.
        std::filesystem::remove(rec);
        // The game starts with descriptor 1 closed, so the next thing it opens can receive that
        // number. The exit code goes to a file through echo, which lets the shell line itself end
        // with 0 even where the game must fail.
        const std::string cmd = "timeout -k 5 60 " + std::string(JOVARIN_BINARY) + " --window 90x160 --ads off --data " +
                                dir + " " + c.args + " >&- 2>" + err + "; echo $? >" + code;
        // The command is wrapped in single quotes, so it must not contain one itself.
        ASSERT_EQ(std::system(("sh -c '" + cmd + "'").c_str()), 0);
        EXPECT_EQ(std::atoi(readFile(code).c_str()), c.code) << readFile(err);
        EXPECT_EQ(readFile(err).substr(0, c.said.size()), c.said) << readFile(err);
        // A brace would mean that JSON for standard output had landed in the recording. With no
        // recording the file reads as empty and the check holds as well.
        EXPECT_EQ(readFile(rec).find('{'), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
