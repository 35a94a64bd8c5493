/*
 * Runs the rescue, story announcement, hint and mode menu scenes and checks what they show and
 * where they lead. The language override decides whether translated lines join the bitmap-font
 * ones, so a test sets it before building a scene. Scenes are started through the fixture, swapped
 * with replaceScene, or made as bare nodes when just their contents matter. Random choices are
 * made repeatable by seeding the host.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "foundation/NSLocalizedString.h"
#include "game/JV.h"
#include "screens/HintScene.h"
#include "screens/RescueScene.h"
#include "screens/SelectScene.h"
#include "screens/StageTransitionScene.h"

namespace flow_test {
namespace {

using namespace Scene2D;

// The y axis points up, so the smallest y is the lowest text. Texts without a sprite are passed
// over, and with none drawn the result stays at 1e9, above any screen position.
float lowestY(const std::vector<Ref<jvFont>>& texts) {
    float y = 1e9f;
    for (const auto& t : texts)
        if (t->sprite()) y = std::min(y, t->sprite()->position().y);
    return y;
}

std::vector<std::string> lineTexts(const std::vector<screenkit::ForeignLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

TEST_F(FlowTest, RescueIsCountedWhenSkippedAtItsFirstFrame) {
    JV::stageNumber = 7;
    start(RescueScene::scene());
    tap(CGPoint(180, 320));
    tap(CGPoint(180, 320));
    // Two taps give one rescue: leaving before the blast still counts it, and the second tap does
    // not count it again.
    EXPECT_EQ(JV::rescuedCount, 1);
    StageTransitionScene* next = incoming<StageTransitionScene>();
    ASSERT_NE(next, nullptr);
    ASSERT_FALSE(next->storyTexts().empty());
    EXPECT_EQ(next->storyTexts()[1]->text(), "OVERSLEPT AGAIN.");
}

TEST_F(FlowTest, RescueBlastsTheRobotAndEndsOnItsOwn) {
    JV::stageNumber = 14;
    start(RescueScene::scene());
    RescueScene* rescue = running<RescueScene>();
    ASSERT_NE(rescue, nullptr);
    EXPECT_TRUE(textShown("CONGRATULATIONS!"));
    EXPECT_TRUE(textShown("RESCUED HER!"));

    // By frame 155 the enemy must be dead while the rescue is still uncounted, since the count
    // changes only when the scene ends.
    ASSERT_TRUE(runUntil([&] { return rescue->frame > 154; }, 200));
    EXPECT_TRUE(rescue->enemy->isDead);
    EXPECT_EQ(JV::rescuedCount, 0);
    // About 90 frames remain from 155 to the end at 245, well within the limit of 120.
    ASSERT_TRUE(runUntil([&] { return incoming<StageTransitionScene>() != nullptr; }, 120));
    EXPECT_EQ(rescue->frame, 245);
    EXPECT_EQ(JV::rescuedCount, 1);
}

// With a translated language every scene adds system-font lines below the English ones.
struct LanguageCase {
    const char* code;
    const char* story0;   // first line of story block 0
    const char* rescue0;  // first line of the rescue message
    const char* hint0;    // first line of every hint
};

class TranslatedLinesTest : public FlowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TranslatedLinesTest, AnnouncementRescueAndHintShowTheTranslationBelowTheEnglish) {
    const LanguageCase c = GetParam();
    NS::setLanguageOverride(c.code);

    start(StageTransitionScene::scene(0));
    StageTransitionScene* story = running<StageTransitionScene>();
    ASSERT_NE(story, nullptr);
    ASSERT_EQ(story->foreignLines().size(), 2u);
    EXPECT_EQ(story->foreignLines()[0].text, c.story0);
    // The two lines stand 24 points apart, at 80 and 56, and the lowest English text must lie
    // above the upper one.
    EXPECT_FLOAT_EQ(story->foreignLines()[0].label->position().y, 80);
    EXPECT_FLOAT_EQ(story->foreignLines()[1].label->position().y, 56);
    EXPECT_LT(80, lowestY(story->storyTexts()));
    frames(1);
    EXPECT_TRUE(hostTextShown(c.story0));

    CCDirector::sharedDirector()->replaceScene(RescueScene::scene());
    // The swap takes effect in the frames that follow, so running() is asked only after them.
    frames(2);
    RescueScene* rescue = running<RescueScene>();
    ASSERT_NE(rescue, nullptr);
    ASSERT_GE(rescue->foreignLines().size(), 2u);
    EXPECT_EQ(rescue->foreignLines()[0].text, c.rescue0);
    EXPECT_FLOAT_EQ(rescue->foreignLines()[0].label->position().y, 80);
    EXPECT_LT(80, lowestY(rescue->texts()));
    EXPECT_TRUE(hostTextShown(c.rescue0));

    CCDirector::sharedDirector()->replaceScene(HintScene::scene());
    frames(2);
    HintScene* hint = running<HintScene>();
    ASSERT_NE(hint, nullptr);
    const auto& lines = hint->foreignLines();
    // The hint is drawn at random and its length varies, so only the least number of lines and the
    // first line, common to every hint, can be checked.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, c.hint0);
    // Five lines start 12 points higher.
    EXPECT_FLOAT_EQ(lines[0].label->position().y, lines.size() == 5 ? 172 : 160);
    EXPECT_LT(lines[0].label->position().y, lowestY(hint->texts()));
    EXPECT_TRUE(hostTextShown(c.hint0));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedLinesTest,
    ::testing::Values(LanguageCase{"J", "あっ、寝坊しちゃった！", "おめでとう！", "たすけて、お姉ちゃん！"},
                      LanguageCase{"S", "¡Ay, me quedé dormida!", "¡Enhorabuena!", "¡Socorro, hermana!"}),
    [](const auto& info) { return std::string(info.param.code); });

TEST_F(FlowTest, ThreeLineTranslationsStartOneLineHigher) {
    NS::setLanguageOverride("S");
    Ref<StageTransitionScene> s = StageTransitionScene::node();
    // Its lines are ready after this call, without the scene being run.
    s->initWithStageNumber(4);  // block 2
    ASSERT_EQ(lineTexts(s->foreignLines()),
              (std::vector<std::string>{"Me voy a morir de hambre...", "Que no, que la fruta",
                                        "no cuenta como comida."}));
    // A third line moves the start up by one step of 24 points: 80 + 24 = 104.
    EXPECT_FLOAT_EQ(s->foreignLines()[0].label->position().y, 104);
}

TEST_F(FlowTest, EnglishShowsOnlyTheBitmapFontLines) {
    // The fixture has already set the language to E, so no override is needed here.
    start(RescueScene::scene());
    RescueScene* rescue = running<RescueScene>();
    ASSERT_NE(rescue, nullptr);
    EXPECT_EQ(rescue->texts().size(), 4u);
    EXPECT_TRUE(rescue->foreignLines().empty());
    CCDirector::sharedDirector()->replaceScene(HintScene::scene());
    frames(2);
    ASSERT_NE(running<HintScene>(), nullptr);
    EXPECT_TRUE(running<HintScene>()->foreignLines().empty());
}

TEST(HintTexts, SoloNineDependsOnTheMode) {
    // The last argument chooses between two wordings of the same hint number.
    EXPECT_EQ(HintScene::hint(HintScene::Group::Solo, 9, true).lines,
              (std::vector<std::string>{"EASY MODE IS", "SUITABLE FOR", "SURVIVAL..."}));
    EXPECT_EQ(HintScene::hint(HintScene::Group::Solo, 9, false).lines,
              (std::vector<std::string>{"FULL HEARTS", "AGAIN, WHEN", "NEXT SCENE..."}));
    std::vector<std::string> all =
        HintScene::englishLines(HintScene::hint(HintScene::Group::Couple, 2, false));
    // The exit test below looks for the same first and last lines, whichever hint is drawn.
    EXPECT_EQ(all, (std::vector<std::string>{"HELP! MY SISTER!", " ", "BY THE WAY,", "I HEARD THAT...",
                                             "LOVE GROWS", "THE FRUIT...", "WHAT MEANING?"}));
}

TEST_F(FlowTest, TwoPlayerHintsNeverShowTheWeaponRumour) {
    JV::is2P = true;
    int couples = 0;
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        h.host().random->seed(seed);
        Ref<HintScene> s = HintScene::node();
        EXPECT_NE(s->shownHint().key, "solo_0") << "seed " << seed;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        if (s->shownHint().key.rfind("couple_", 0) == 0) ++couples;
    }
    // About a quarter of two-player hints are about the couple.
    EXPECT_GT(couples, 8);
    // A quarter of 80 is 20. The accepted range, 9 to 35, leaves room for chance, and the fixed
    // seeds give the same count on every run.
    EXPECT_LT(couples, 36);
}

struct HintExit {
    bool versus, survival;
    // The menu entry that must be selected on arrival.
    int entry;
};

class HintExitTest : public FlowTest, public ::testing::WithParamInterface<HintExit> {};

TEST_P(HintExitTest, TapReturnsToTheModeMenuOnThePlayedMode) {
    JV::isVersusMode = GetParam().versus;
    JV::is2P = GetParam().versus;
    JV::isSurvivalMode = GetParam().survival;
    start(HintScene::scene());
    ASSERT_NE(running<HintScene>(), nullptr);
    EXPECT_TRUE(textShown("HELP! MY SISTER!"));
    EXPECT_TRUE(textShown("WHAT MEANING?"));
    // Only the press is sent, without a release, because the scene already leaves when the touch
    // begins.
    touch(host::TouchPhase::Began, CGPoint(180, 320));
    SelectScene* menu = incoming<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selectedItem(), GetParam().entry);
}

// Versus is looked at first, then survival; with neither set the played mode is the story.
INSTANTIATE_TEST_SUITE_P(Modes, HintExitTest,
                         ::testing::Values(HintExit{true, false, JV::kMenuVersusMode},
                                           HintExit{false, true, JV::kMenuSurvivalMode},
                                           HintExit{false, false, JV::kMenuStoryMode}),
                         [](const auto& info) {
                             return std::string(info.param.versus     ? "Versus"
                                                : info.param.survival ? "Survival"
                                                                      : "Story");
                         });

}  // namespace
}  // namespace flow_test
