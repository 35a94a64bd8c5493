// The mode menu, the difficulty menu and the equipment screen: what each entry
// starts and the state a play starts with.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "screens/DifficultyScene.h"
#include "screens/OptionScene.h"
#include "screens/ScoreBoardScene.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"

using namespace Scene2D;

namespace screens_test {
namespace {

// The helpers return raw pointers into the running scene. They are good only until the next scene
// change, so a test has to fetch the layer again after each one.
class MenuTest : public ScreensTest {
protected:
    static CGPoint headOf(const jvFont& f) { return f.sprite()->position(); }
    template <class T>
    static CGPoint entry(T* layer, int i) {
        // The centre of the entry's first glyph, a point that lies inside the entry's hit area
        // whatever the length of its text.
        return headOf(*layer->menuArray().objectAtIndex(i));
    }
    SelectScene* startMenu(int highlighted = 0) {
        start(SelectScene::sceneWithSelectMenu(highlighted));
        return running<SelectScene>();
    }
    // Waits for the fade to hand over to a stand-in scene.
    StubScene* waitForStub() {
        // Returns null when no stub scene takes over within 120 frames, so callers assert the
        // result before reading it.
        runUntil([&] { return runningStub() != nullptr; }, 120);
        return runningStub();
    }
};

TEST_F(MenuTest, TitleToMenuToDifficultyAndBackThenAStoryPlay) {
    JV::isFirstBoot = false;
    start(TitleScene::scene());
    tap(CGPoint(180, 200));
    SelectScene* menu = waitFor<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(textShown("STORY MODE"));
    EXPECT_TRUE(textShown(" CONTINUE "));

    // Two taps open an entry: the first only highlights it.
    tap(entry(menu, JV::kMenuDifficulty));
    EXPECT_EQ(menu->selectedItem(), JV::kMenuDifficulty);
    EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuDifficulty)->sprite()->color(), JV::kSelectedColor);
    EXPECT_EQ(menu->chara()->opacity(), 255);
    // Long enough for a wrongly started scene change to show up. The same layer must still be
    // running afterwards.
    frames(40);
    EXPECT_EQ(running<SelectScene>(), menu);
    tap(entry(menu, JV::kMenuDifficulty));
    DifficultyScene* diff = waitFor<DifficultyScene>();
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(diff->selectedItem(), JV::kDifficultyNormal);
    EXPECT_TRUE(textShown("PHANTASM"));

    // One tap chooses a difficulty.
    tap(entry(diff, JV::kDifficultyEasy));
    EXPECT_EQ(JV::selectedDifficulty, JV::kDifficultyEasy);
    EXPECT_EQ(diff->menuArray().objectAtIndex(0)->sprite()->color(), JV::kSelectedColor);
    EXPECT_EQ(diff->menuArray().objectAtIndex(1)->sprite()->color(), JV::kGrayColor);

    tap(diff->exitButton()->position());
    // The menu is a new object after the return, so the earlier pointer must not be used any more.
    // It opens with the entry the player left through highlighted.
    menu = waitFor<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selectedItem(), JV::kMenuDifficulty);

    // Leftovers of an earlier play. A story start has to clear some of these values and carry
    // others over into the copies whose names end in Pre.
    JV::stageNumber = 12;
    JV::score = 345;
    JV::selectedWeapon[0] = JV::kItemPower;
    JV::itemGetHistory = {3, 6};
    JV::playerSpeedPlusPercent = 0.4f;
    JV::beatEnemies[2] = 5;
    // The difficulty entry is the highlighted one, so the first tap moves the highlight here and
    // the second starts the play.
    tap(entry(menu, JV::kMenuStoryMode));
    tap(entry(menu, JV::kMenuStoryMode));
    StubScene* next = waitForStub();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name, "StageTransitionScene");
    // The stub records the stage it was made for, which shows that the 12 set above was discarded
    // for a new story.
    EXPECT_EQ(next->stageNumber, 0);
    EXPECT_EQ(JV::score, 0);
    EXPECT_EQ(JV::currentLife[0], 2);
    EXPECT_FALSE(JV::isSurvivalMode || JV::isVersusMode || JV::isAdWatched);
    EXPECT_EQ(JV::selectedWeaponPre, JV::kItemPower);
    EXPECT_TRUE(JV::itemGetHistory.empty());
    EXPECT_EQ(JV::playerSpeedPlusPercent, 0);
    // The lifetime counter is copied, not reset. The result screen later subtracts this copy to
    // find what was beaten during the play.
    EXPECT_EQ(JV::beatEnemiesPre[2], 5);
    // Combos are stored one below the number shown, so -1 stands for none yet.
    EXPECT_EQ(JV::maxComboCurrent, -1);
}

TEST_F(MenuTest, ContinueNamesTheStageAndGoesByItsPlaceInTheRunOfSeven) {
    struct Case {
        int stage;
        const char* text;
        const char* next;
    };
    // An empty scene for the director to run, since the menus below are made without being
    // started.
    start(CCScene::node());
    // The label shows the stage counted from one, and stage 0 shows no number. The destination
    // follows the remainder by 7: 7, 0 and 9 leave 0, 0 and 2 and go through the announcement,
    // while 3 and 12 leave 3 and 5 and go straight to the field.
    for (Case c : {Case{3, " CONTINUE 4", "FieldScene"},
                   {7, " CONTINUE 8", "StageTransitionScene"},
                   {0, " CONTINUE ", "StageTransitionScene"},
                   {9, " CONTINUE 10", "StageTransitionScene"},
                   {12, " CONTINUE 13", "FieldScene"}}) {
        // A menu that is not running: the scene it asks for is made, the fade never runs.
        JV::stageNumber = c.stage;
        // The label is built when the menu is made, so the stage has to be set before this line.
        Ref<SelectScene> menu = SelectScene::node();
        EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuContinue)->text(), c.text);
        // The list is shared by the rounds of the loop. Emptying it here lets the size check count
        // only what this menu asked for.
        made().clear();
        menu->selectMenu(JV::kMenuContinue);
        menu->selectMenu(JV::kMenuContinue);
        ASSERT_EQ(made().size(), 1u) << c.stage;
        EXPECT_EQ(made()[0].name, c.next) << c.stage;
        // The announcement gets the stage as an argument, the field reads the global one. Both
        // must still be the stage that was reached.
        EXPECT_EQ(made()[0].stageNumber, c.stage);
        EXPECT_EQ(JV::currentLife[0], 2);
    }
}

TEST_F(MenuTest, BlankVersusEntryIsIgnoredInOnePlayerMode) {
    SelectScene* menu = startMenu();
    const jvFont& survival = *menu->menuArray().objectAtIndex(JV::kMenuSurvivalMode);
    const jvFont& versus = *menu->menuArray().objectAtIndex(JV::kMenuVersusMode);
    EXPECT_EQ(versus.text(), " ");
    // Eight points left of the head's centre is the left edge of a text's hit area, and that bound
    // is inclusive.
    CGPoint both(headOf(versus).x - 8, headOf(versus).y);  // inside both entries' hit areas
    // Checks the premise first: if the layout moved and the two areas no longer met, the tap below
    // would prove nothing.
    ASSERT_TRUE(survival.isHitByPosition(both) && versus.isHitByPosition(both));
    tap(both);
    EXPECT_EQ(menu->selectedItem(), JV::kMenuSurvivalMode);

    // Calling the selection directly skips the hit test, so this shows that the entry itself
    // refuses to act and not merely that taps miss it.
    menu->selectMenu(JV::kMenuVersusMode);
    menu->selectMenu(JV::kMenuVersusMode);
    frames(40);
    EXPECT_TRUE(made().empty());
    EXPECT_FALSE(JV::isVersusMode);
    EXPECT_EQ(running<SelectScene>(), menu);
}

TEST_F(MenuTest, SurvivalStartsOnTheSecondTapWithTenLives) {
    // A stage other than 0, so that the 0 recorded by the field stub proves a reset.
    JV::stageNumber = 8;
    SelectScene* menu = startMenu();
    tap(entry(menu, JV::kMenuSurvivalMode));
    frames(40);
    EXPECT_TRUE(made().empty());
    EXPECT_FALSE(JV::isSurvivalMode);
    tap(entry(menu, JV::kMenuSurvivalMode));
    StubScene* next = waitForStub();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name, "FieldScene");
    EXPECT_EQ(next->stageNumber, 0);
    EXPECT_TRUE(JV::isSurvivalMode);
    EXPECT_EQ(JV::currentLife[0], 10);
}

TEST_F(MenuTest, VersusLivesFollowTheDifficulty) {
    JV::is2P = true;
    // Indexed by difficulty: 11 lives on the lowest, 9 on the next, then 6 for the remaining
    // three. Both players get the same number.
    const int lives[] = {11, 9, 6, 6, 6};
    start(CCScene::node());
    for (int d = 0; d < 5; ++d) {
        JV::selectedDifficulty = d;
        // Two-player mode is already on when the menu is made, which is what gives this entry its
        // text instead of a blank.
        Ref<SelectScene> menu = SelectScene::node();
        EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuVersusMode)->text(), "VERSUS MODE");
        made().clear();
        menu->selectMenu(JV::kMenuVersusMode);
        menu->selectMenu(JV::kMenuVersusMode);
        ASSERT_EQ(made().size(), 1u);
        EXPECT_EQ(made()[0].name, "FieldScene");
        EXPECT_TRUE(JV::isVersusMode);
        EXPECT_EQ(JV::currentLife[0], lives[d]) << d;
        EXPECT_EQ(JV::currentLife[1], lives[d]) << d;
    }
}

TEST_F(MenuTest, TwoPlayerStoryStartsBothPlayersWithTwoLives) {
    JV::is2P = true;
    start(CCScene::node());
    for (int entry : {JV::kMenuStoryMode, JV::kMenuContinue}) {
        JV::currentLife = {0, 9};  // a versus play, then the second player out
        Ref<SelectScene> menu = SelectScene::node();
        menu->selectMenu(entry);
        menu->selectMenu(entry);
        // Lives are assigned, not added to: the 0 and the 9 left from before both become 2.
        EXPECT_EQ(JV::currentLife[0], 2) << entry;
        EXPECT_EQ(JV::currentLife[1], 2) << entry;
    }
}

TEST_F(MenuTest, TwoPlayerToggleOnlyWithTheTabletLayout) {
    EXPECT_EQ(SelectScene::node()->menuArray().count(), 7);

    JV::isiPad = true;
    Ref<SelectScene> menu = SelectScene::node();
    ASSERT_EQ(menu->menuArray().count(), 8);
    // The first call highlights the toggle and the second one switches the mode.
    menu->selectMenu(JV::kMenuEnable2P);
    menu->selectMenu(JV::kMenuEnable2P);
    EXPECT_TRUE(JV::is2P);
    EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuEnable2P)->text(), "TO 1P MODE");
    // The labels change on the existing menu, without a new scene.
    EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuVersusMode)->text(), "VERSUS MODE");
    EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuEnable2P)->sprite()->color(), JV::kSelectedColor);
    EXPECT_EQ(menu->chara2P()->opacity(), 255);
    // The toggle is still highlighted, so a single call switches back.
    menu->selectMenu(JV::kMenuEnable2P);
    EXPECT_FALSE(JV::is2P);
    EXPECT_EQ(menu->menuArray().objectAtIndex(JV::kMenuVersusMode)->text(), " ");
    EXPECT_TRUE(made().empty());
}

// Two separate conditions meet here. The count of games over decides whether an entry shows its
// name, and the taken flag decides whether it can be chosen.
TEST_F(MenuTest, EquipmentRevealsAWeaponEveryTenGameOversAndOffersTakenOnes) {
    JV::gameOverCount = 10;
    // The flags start with the first weapon after the basic one, hence the - 1.
    JV::secretItems[JV::kItemPower - 1] = 1;
    JV::secretItems[JV::kItemTwin - 1] = 1;  // taken from a "?" box before its entry shows
    start(OptionScene::scene());
    OptionScene* option = running<OptionScene>();
    ASSERT_NE(option, nullptr);
    // Ten games over reveal one name beyond the first entry. The twin entry stays SECRET although
    // its flag is set.
    const char* texts[] = {"    MONO", "    POWER", "    SECRET", "    SECRET", "    SECRET", "    SECRET"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(option->menuArray().objectAtIndex(i)->text(), texts[i]);
    EXPECT_EQ(option->selectedItem(), 0);

    // The texts begin with four spaces of 16 points, so 64 to the right of the head is the first
    // visible letter.
    auto at = [&](int i) { return ccpAdd(entry(option, i), CGPoint(64, 0)); };
    tap(at(1));
    EXPECT_EQ(JV::selectedWeapon[0], JV::kItemPower);
    tap(at(3));  // gravity never taken: nothing
    EXPECT_EQ(option->selectedItem(), 1);
    EXPECT_EQ(JV::selectedWeapon[0], JV::kItemPower);
    tap(at(2));  // twin taken, still secret: choosable
    EXPECT_EQ(JV::selectedWeapon[0], JV::kItemTwin);

    tap(option->exitButton()->position());
    SelectScene* menu = waitFor<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selectedItem(), JV::kMenuOption);
}

TEST_F(MenuTest, EquipmentChoicesAlternateBetweenPlayersInTwoPlayerMode) {
    JV::is2P = true;
    JV::isiPad = true;
    JV::secretItems.fill(1);
    Ref<OptionScene> option = OptionScene::node();
    option->selectMenu(1);
    option->selectMenu(2);
    option->selectMenu(5);
    // The choices go to player one, player two and player one again. The third replaces the first,
    // so power is gone and trident remains.
    EXPECT_EQ(JV::selectedWeapon[0], JV::kItemTrident);
    EXPECT_EQ(JV::selectedWeapon[1], JV::kItemTwin);
    // A static member that outlives the scene. The fixture sets it to false before each test, and
    // it is true after these three choices.
    EXPECT_TRUE(OptionScene::blink);
}

TEST_F(MenuTest, ScoreBoardExitReturnsWithItsEntryHighlighted) {
    // The entry is highlighted from the start, so one tap is enough to open the board.
    SelectScene* menu = startMenu(JV::kMenuScoreBoard);
    tap(entry(menu, JV::kMenuScoreBoard));
    ScoreBoardScene* board = waitFor<ScoreBoardScene>();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(textShown("STORY MODE"));
    EXPECT_EQ(board->achievementButton(), nullptr);  // nobody signed in
    tap(board->exitButton()->position());
    menu = waitFor<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selectedItem(), JV::kMenuScoreBoard);
}

}  // namespace
}  // namespace screens_test
