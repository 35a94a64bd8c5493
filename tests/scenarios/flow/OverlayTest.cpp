/*
 * Opens the pause, weapon-choice and continue windows over a real play field, taps through them,
 * and checks the field, the JV globals and the scene that comes next. Where an entry is not yet
 * selected, the first tap selects it and the second confirms it; an entry selected at opening
 * needs one tap. A few frames pass after a window opens or closes before the tests go on. The
 * parameterised suites repeat one flow over several outcomes: how a continue offer ends, and how a
 * field is left while charge sounds loop.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FieldTestAccess.h"
#include "FlowFixture.h"
#include "game/JV.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"
#include "host/headless/RecordingSound.h"
#include "media/Ads.h"
#include "media/OpenPlayer.h"
#include "screens/ItemSelectionLayer.h"
#include "screens/PauseLayer.h"
#include "screens/TotalResultScene.h"
#include "screens/WatchAdLayer.h"

namespace flow_test {
namespace {

using namespace Scene2D;
using Access = FieldTestAccess;

// Windows sit at the screen centre (180, 320).
const CGPoint kResume(180, 344), kGiveUp(180, 296), kCancel(180, 312), kGiveUpAgain(180, 264);
// The two choices lie 64 points either side of x = 180, and each caption 48 points below its
// picture.
const CGPoint kLeftPicture(116, 288), kRightPicture(244, 288), kLeftCaption(116, 240),
    kRightCaption(244, 240);

// Looks through the field's direct children only and gives the first of type T. Null is how the
// tests see that a window has been detached.
template <class T>
T* overlay(FieldScene* field) {
    if (!field || !field->children()) return nullptr;
    for (const auto& c : field->children()->list())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// Compares whole log lines, so a line that merely contains the text does not count.
bool logged(const host::HeadlessHost& h, const std::string& line) {
    const auto& lines = h.logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Goes to the confirmation, back by cancel, and to it again. The pause layer must stay the same
// object throughout, so the confirmation is a mode of that window and not a window of its own.
TEST_F(FlowTest, PauseGiveUpAsksAgainAndCancelKeepsTheWindow) {
    FieldScene* field = startField();
    ASSERT_NE(field, nullptr);
    field->setPauseMode();
    PauseLayer* pause = overlay<PauseLayer>(field);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(field->state().isPause);
    frames(5);

    tap(kGiveUp);  // selects only
    EXPECT_EQ(pause->menu->selectedNumber(), PauseLayer::kMenuGiveUp);
    EXPECT_FALSE(pause->isQueryAgainMode);
    tap(kGiveUp);
    ASSERT_TRUE(pause->isQueryAgainMode);
    EXPECT_TRUE(textShown("CANCEL "));

    tap(kCancel);  // selected when the confirmation opens: one tap confirms
    EXPECT_FALSE(pause->isQueryAgainMode);
    frames(5);
    EXPECT_FALSE(textShown("CANCEL "));
    EXPECT_EQ(overlay<PauseLayer>(field), pause);
    EXPECT_EQ(pause->menu->selectedNumber(), PauseLayer::kMenuGiveUp);
    // The field is still what the director shows, so no change of scene has begun.
    EXPECT_EQ(incoming<FieldScene>(), field);

    // One tap is enough here, because the cancel left this entry selected.
    tap(kGiveUp);
    ASSERT_TRUE(pause->isQueryAgainMode);
    // The confirmation opens with cancel selected, so this tap only moves the selection and the
    // field stays; the next one leaves.
    tap(kGiveUpAgain);
    EXPECT_EQ(incoming<FieldScene>(), field);
    tap(kGiveUpAgain);
    EXPECT_EQ(JV::currentLife[0], -1);
    EXPECT_EQ(JV::currentLife[1], -1);
    EXPECT_NE(incoming<TotalResultScene>(), nullptr);
}

TEST_F(FlowTest, PauseResumeReturnsToThePlay) {
    FieldScene* field = startField();
    field->setPauseMode();
    frames(5);
    tap(kResume);  // entry 0 is selected when the window opens
    EXPECT_FALSE(field->state().isPause);
    // The pause flag clears with the tap itself, but the window gets six more frames to detach.
    frames(6);
    EXPECT_EQ(overlay<PauseLayer>(field), nullptr);
    // A positive life tells a resume from a give-up, which would have left -1.
    EXPECT_GT(JV::currentLife[0], 0);
    EXPECT_EQ(incoming<FieldScene>(), field);
}

// Tries each pair of left and drawn kinds. A drawn kind that differs from the left one is kept as
// it is; only a clash is replaced, and the replacement must stay in range.
TEST(ItemSelectionLayerKinds, TheRightSideNeverRepeatsTheLeft) {
    for (int left = JV::kItemMono; left <= JV::kItemCharger; ++left)
        for (int drawn = JV::kItemMono; drawn <= JV::kItemCharger; ++drawn) {
            const int right = ItemSelectionLayer::otherKind(left, drawn);
            EXPECT_NE(right, left) << left << "," << drawn;
            EXPECT_GE(right, JV::kItemMono);
            EXPECT_LE(right, JV::kItemCharger);
            if (drawn != left) {
                EXPECT_EQ(right, drawn);
            }
        }
    // A clash at 10 must give exactly 3, which pins the replacement value and not just its range.
    EXPECT_EQ(ItemSelectionLayer::otherKind(10, 10), 3);
}

TEST_F(FlowTest, WeaponChoiceOffersTwoKindsAndTakesOnTheSecondTap) {
    FieldScene* field = startField();
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        // Seeding makes each draw repeatable, so the seed in a failure message is enough to run it
        // again.
        h.host().random->seed(seed);
        Ref<ItemSelectionLayer> w = ItemSelectionLayer::layerWithParent(field);
        EXPECT_NE(w->itemKindLeft, w->itemKindRight) << "seed " << seed;
    }

    // Sets by hand the flag that the first touch would set, so the window opens in a field already
    // in play.
    Access::isStartMove(field) = true;
    field->openItemSelection();
    ItemSelectionLayer* w = overlay<ItemSelectionLayer>(field);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(field->state().isPause);
    frames(5);
    // Kinds count from 1 and the name table from 0, so kind 3 shows itemNames[2].
    EXPECT_TRUE(textShown(jvItem::itemNames[size_t(w->itemKindRight - 1)]));

    tap(kRightPicture);  // selects
    EXPECT_EQ(w->menu->selectedNumber(), ItemSelectionLayer::kRight);
    EXPECT_TRUE(JV::itemGetHistory.empty());
    frames(8);
    tap(kRightPicture);
    // A single entry shows that the two taps took the item once, and from the right-hand side.
    ASSERT_EQ(JV::itemGetHistory, std::vector<int>{w->itemKindRight});
    EXPECT_FALSE(field->state().isPause);
    frames(6);
    EXPECT_EQ(overlay<ItemSelectionLayer>(field), nullptr);
}

// Calls getItemWithKind directly, without taps, to look at what each kind does to the field.
TEST_F(FlowTest, TakingLifeOrAWeaponChangesTheField) {
    FieldScene* field = startField();
    Ref<ItemSelectionLayer> w = ItemSelectionLayer::layerWithParent(field);
    // Both values are read before anything is taken, and the checks below compare against them.
    const int lives = field->state().player[0].lives;
    const int boxes = JV::secretItems[JV::kItemLife - 1];

    w->getItemWithKind(JV::kItemLife);
    EXPECT_EQ(field->state().player[0].lives, lives + 1);
    EXPECT_EQ(Access::lifeSprite(field, 0)->lifeCount, lives + 1);
    EXPECT_EQ(Access::lifeSprite(field, 0)->sprite->parent(), Access::sheet(field));

    // This reference keeps the replaced manager alive, so its sprite can still be examined after
    // the field has let go of it.
    Ref<jvLightningManager> old = Access::weapon(field, 0);
    w->getItemWithKind(JV::kItemPower);
    const Ref<jvLightningManager>& now = Access::weapon(field, 0);
    ASSERT_NE(now, old);
    EXPECT_EQ(now->kind, JV::kItemPower);
    // The global must follow the swap, or code that reads it would go on using the old weapon.
    EXPECT_EQ(JV::lightningManager.get(), now.get());
    EXPECT_EQ(now->lightning->sprite->parent(), field);
    EXPECT_EQ(now->lightningBall->sprite->parent(), field);
    // Without a parent the old lightning is no longer drawn beside the new one.
    EXPECT_EQ(old->lightning->sprite->parent(), nullptr);
    EXPECT_EQ(JV::selectedWeaponPre, JV::kItemPower);

    w->getItemWithKind(JV::kItemSpeed);
    EXPECT_FLOAT_EQ(JV::playerSpeedPlusPercent, 0.2f);
    // The history keeps the order in which the items were taken.
    EXPECT_EQ(JV::itemGetHistory, (std::vector<int>{JV::kItemLife, JV::kItemPower, JV::kItemSpeed}));
    EXPECT_EQ(JV::secretItems[JV::kItemLife - 1], boxes + 1);
}

// The rewarded-video service with the outcome the test chooses.
class FakeVideo : public host::RewardedVideo {
public:
    explicit FakeVideo(host::AdResult r) : result(r) {}
    void initialize(const std::string&, bool, std::function<void(bool, const std::string&)> done) override {
        done(true, "");
    }
    void load(const std::string&, std::function<void(bool, const std::string&)> done) override {
        done(true, "");
    }
    // Reports the outcome before returning, so the game gets it within the very tap that asked for
    // the video and the tests need not wait.
    void show(const std::string&, std::function<void(host::AdResult)> done) override {
        ++shows;
        done(result);
    }
    bool isSupported() const override { return true; }
    host::AdResult result;
    // Lets a test tell a video shown once from one shown twice or not at all.
    int shows = 0;
};

struct ContinueCase {
    const char* name;
    bool watch;  // "WATCH" twice; otherwise "END" twice
    // Has no effect when watch is false, as no video is shown then.
    host::AdResult result;
    // Null when no log line is expected.
    const char* logLine;
};

class ContinueOfferTest : public FlowTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueOfferTest, DeclinedSkippedOrFailedVideoEndsThePlay) {
    const ContinueCase c = GetParam();
    FakeVideo video(c.result);
    h.setAds(&video);
    // The fake is already in the host here, so whatever Ads asks of the service on creation
    // reaches the fake.
    JV::ads = Ads::create();
    FieldScene* field = startField();
    field->openWatchAd();
    WatchAdLayer* w = overlay<WatchAdLayer>(field);
    ASSERT_NE(w, nullptr);
    frames(5);
    EXPECT_TRUE(textShown("WATCH VIDEO TO"));

    // The captions are tapped here and the pictures in the completed case below, so both are shown
    // to respond.
    const CGPoint at = c.watch ? kRightCaption : kLeftCaption;
    tap(at);
    tap(at);
    // EndTwice carries Completed, a result that would revive the player, so the count of 0
    // matters: the video must not have been asked for.
    EXPECT_EQ(video.shows, c.watch ? 1 : 0);
    EXPECT_EQ(JV::currentLife[0], -1);
    EXPECT_EQ(JV::currentLife[1], -1);
    EXPECT_NE(incoming<TotalResultScene>(), nullptr);
    if (c.logLine) {
        EXPECT_TRUE(logged(h, c.logLine));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ContinueOfferTest,
    ::testing::Values(ContinueCase{"EndTwice", false, host::AdResult::Completed, nullptr},
                      ContinueCase{"VideoSkipped", true, host::AdResult::Skipped, "広告スキップ"},
                      ContinueCase{"VideoFailed", true, host::AdResult::Unknown, "広告の表示失敗"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowTest, CompletedVideoRevivesThePlayer) {
    FakeVideo video(host::AdResult::Completed);
    h.setAds(&video);
    JV::ads = Ads::create();
    FieldScene* field = startField();
    // Puts the field straight into a lost game instead of playing up to it.
    Access::life(field, 0) = 0;
    Access::isGameOver(field) = true;
    field->openWatchAd();
    ASSERT_NE(overlay<WatchAdLayer>(field), nullptr);
    frames(5);

    tap(kRightPicture);
    tap(kRightPicture);
    EXPECT_EQ(video.shows, 1);
    EXPECT_TRUE(logged(h, "広告の表示終了"));
    EXPECT_TRUE(logged(h, "広告の表示成功"));
    // The revival shows in the field's state after one more frame.
    frames(1);
    EXPECT_EQ(field->state().player[0].lives, 2);
    EXPECT_FALSE(field->state().isGameOver);
    EXPECT_FALSE(field->state().isPause);
    frames(6);
    EXPECT_EQ(overlay<WatchAdLayer>(field), nullptr);
    EXPECT_EQ(incoming<FieldScene>(), field);
}

// Every way out of a two-player field while both players hold a charge: the
// looping charge sounds stop as the field is left, not with a later play.
class ChargeSoundExitTest;
struct ChargeExit {
    const char* name;
    // Gets the test as well, for the exits that need taps.
    std::function<void(FieldScene*, ChargeSoundExitTest&)> leave;
};

class ChargeSoundExitTest : public FlowTest, public ::testing::WithParamInterface<ChargeExit> {
public:
    // tap is protected in the fixture, and the exit lambdas are not members, so they go through
    // this.
    void tapAt(CGPoint at) { tap(at); }

protected:
    // The fixture's destructor does not clear JV::op, so it is dropped here, while the sound
    // recorder still exists.
    void TearDown() override { JV::op = nullptr; }
    // Keeps just the two charge cues, in the order the recorder lists them; other sounds that
    // happen to be playing do not disturb the comparison.
    std::vector<std::string> chargeSoundsPlaying() const {
        std::vector<std::string> cues;
        for (uint64_t id : sound.playing()) {
            const std::string& cue = sound.playback(id)->cue;
            if (cue == "se_lightning_ball" || cue == "se_lightning_ball2P") cues.push_back(cue);
        }
        return cues;
    }
    host::RecordingSound sound{JOVARIN_ASSET_DIR};
    FakeVideo video{host::AdResult::Completed};
};

TEST_P(ChargeSoundExitTest, StopsBothChargeSounds) {
    h.setSound(&sound);
    h.setAds(&video);
    JV::ads = Ads::create();
    Ref<OpenPlayer> op = OpenPlayer::create();
    op->startNow();
    JV::op = op;
    JV::initSounds();
    // Stops here when the second player's cue has no number, before the cause is hidden behind a
    // later failure.
    ASSERT_GE(JV::se_lightning_ball2P, 0) << "the cue sheet has the charge sounds";
    // Set before the field is built, which must hold two players.
    JV::is2P = true;
    FieldScene* field = startField();
    ASSERT_NE(field, nullptr);
    frames(5);
    Access::isStartMove(field) = true;  // as the first touch does
    for (int p = 0; p < 2; ++p) Access::weapon(field, p)->startCharge(Access::player(field, p)->position());
    frames(2);
    // Proves that both loops run before the exit; without it the empty lists below would prove
    // nothing.
    ASSERT_EQ(chargeSoundsPlaying(), (std::vector<std::string>{"se_lightning_ball", "se_lightning_ball2P"}));

    GetParam().leave(field, *this);
    frames(2);  // well inside the fade to the next screen
    EXPECT_EQ(chargeSoundsPlaying(), std::vector<std::string>{});
    frames(60);  // past the fade
    EXPECT_EQ(chargeSoundsPlaying(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ChargeSoundExitTest,
    ::testing::Values(ChargeExit{"GiveUpFromPause",
                                 [](FieldScene* f, ChargeSoundExitTest& t) {
                                     // The first pair of taps selects and confirms giving up, the
                                     // second pair does the same in the confirmation, which opens
                                     // with cancel selected.
                                     f->setPauseMode();
                                     for (CGPoint at : {kGiveUp, kGiveUp, kGiveUpAgain, kGiveUpAgain})
                                         t.tapAt(at);
                                 }},
                      ChargeExit{"ContinueRefused",
                                 [](FieldScene* f, ChargeSoundExitTest& t) {
                                     f->openWatchAd();
                                     t.tapAt(kLeftCaption);
                                     t.tapAt(kLeftCaption);
                                 }},
                      ChargeExit{"GameOver", [](FieldScene* f, ChargeSoundExitTest&) { f->goGameOver(); }},
                      ChargeExit{"Clear", [](FieldScene* f, ChargeSoundExitTest&) { f->goNextStage(); }},
                      ChargeExit{"ItemAward", [](FieldScene* f, ChargeSoundExitTest&) { f->goGetItem(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flow_test
