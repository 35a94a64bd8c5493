/*
 * Tests the achievement and leaderboard client together with the description texts it reads, the
 * queues it saves and the banners it draws. Tests send progress through
 * updateAchievementWithIdentifer, and play the service's answers by calling
 * UpdateAchievementCallback or reportLeaderBoardCallback directly, with false for a refusal. The
 * client's state is static, so the availability flag is put back by the test that changes it.
 * Banners are read back from the layer by their z order, and how they stack depends on the clock
 * the tests move by hand.
 */
#include <cmath>

#include "RecordsFixture.h"
#include "foundation/NSLocalizedString.h"
#include "game/jvFont.h"
#include "records/AchievementDescriptions.h"
#include "records/SavedData.h"
#include "render/CCSprite.h"
#include "runtime/CCLayer.h"

namespace {

using records_test::RecordsTest;
using Scene2D::CCNode;
using Scene2D::CCSprite;

// Seven lines go in and four come out: the lines with four and six fields and the empty one are
// dropped without disturbing their neighbours. The third field becomes helpAfter and the fourth
// help, so the text for a finished achievement comes first. In the input "\\n" is a backslash and
// an n, which the parser turns into a line feed in those two fields.
TEST(AchievementDescriptions, LinesOfFiveFields) {
    auto d = records::parseAchievementDescriptions(
        "\"AC_A\",\"TITLE A\",\"After\\none\",\"Before\\ntwo\",\"TRUE\"\n"
        "AC_Four,FOUR,a,b\n"
        "AC_Six,SIX,a,b,False,x\n"
        "\n"
        "AC_B,TITLE\\nB,x,y,yes\n"
        "AC_C,C,,,false\r\n"
        "AC_D,D,p,q,False");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].identifier, "AC_A");
    EXPECT_EQ(d[0].title, "TITLE A");
    EXPECT_EQ(d[0].helpAfter, "After\none");
    EXPECT_EQ(d[0].help, "Before\ntwo");
    EXPECT_TRUE(d[0].hidden);
    EXPECT_EQ(d[1].identifier, "AC_B");
    EXPECT_EQ(d[1].title, "TITLE\\nB");  // only the descriptions break lines
    EXPECT_FALSE(d[1].hidden);           // neither True nor False
    // Empty fields count towards the five, so this line is kept, and its carriage return does no
    // harm.
    EXPECT_EQ(d[2].identifier, "AC_C");
    EXPECT_EQ(d[2].help, "");
    EXPECT_EQ(d[3].identifier, "AC_D");  // the last line needs no line feed
}

TEST(AchievementDescriptions, BakedAssetsListEveryAchievementInTheOrderOfTheList) {
    for (const char* code : {"E", "J", "C", "T", "S", "F", "G", "I"}) {
        const std::string name = records::achievementDescriptionsAssetName(code);
        std::ifstream in(std::string(JOVARIN_ASSET_DIR) + "/" + name + ".txt", std::ios::binary);
        // Leaves the whole test at the first file that cannot be opened, so the languages after it
        // are not checked either.
        if (!in) GTEST_SKIP() << "assets not built";
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = records::parseAchievementDescriptions(text);
        // Asserted rather than expected, because the loop uses d's indexes on kAchievementIds.
        ASSERT_EQ(d.size(), JV::kAchievementIds.size()) << name;
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_EQ(d[i].identifier, JV::kAchievementIds[i]) << name;
            EXPECT_FALSE(d[i].title.empty()) << name << " " << d[i].identifier;
        }
    }
}

class GameCenterTest : public RecordsTest {
protected:
    GameCenterTest() {
        startClient();
        layer_ = Scene2D::CCLayer::node();
    }
    // Runs before the base fixture's destructor, so the banners and their fonts go while the
    // fixture is still there.
    ~GameCenterTest() override {
        layer_->removeAllChildrenWithCleanup(true);
        layer_ = nullptr;
    }

    // Reports are fractions but this is a percentage: a report of 0.5 reads back as 50. The id
    // must be a known one, as the result is used without a check.
    double percent(const char* id) { return jvGameCenter::getAchivementForIdentifer(id)->percentComplete; }

    // The banner strips on the layer, in the order they were added.
    std::vector<CCSprite*> strips() {
        std::vector<CCSprite*> v;
        // The cast relies on strips being the only children at z 2000; a banner's cup and title
        // sheet have to sit at other depths.
        if (layer_->children())
            for (const Ref<CCNode>& n : layer_->children()->list())
                if (n->zOrder() == 2000) v.push_back(static_cast<CCSprite*>(n.get()));
        return v;
    }

    Ref<CCNode> layer_;
};

TEST_F(GameCenterTest, KeysAndTextsFollowTheAssetOfTheLanguage) {
    EXPECT_EQ(jvGameCenter::getAchievementsKeys(),
              (std::vector<std::string>{"AC_Novice_Rescue", "AC_Apprentice_Rescue", "AC_Biologist",
                                        "AC_Static_Electricity"}));
    Ref<GKAchievement> novice = jvGameCenter::getAchivementForIdentifer(JV::NOVICE_RESCUE);
    EXPECT_EQ(novice->title, "NOVICE RESCUER");
    EXPECT_EQ(novice->helpAfter, "Done.\nWell done!");
    EXPECT_EQ(novice->help, "Rescue once.");
    EXPECT_FALSE(novice->hidden);

    // Another language reads its own asset; whatever it lacks is the English
    // text: the whole asset (French here), a line, or an empty field.
    NS::setLanguageOverride("F");
    // No French file has been written yet, so all four entries are the English ones.
    EXPECT_EQ(jvGameCenter::getAchievementsKeys().size(), 4u);
    EXPECT_EQ(records::loadAchievementDescriptions()[0].help, "Rescue once.");
    NS::setLanguageOverride("J");
    // Lists Biologist first, leaves out two achievements and adds AC_Jovarin. The result keeps the
    // English list and its order, and takes from here only texts for ids it already has.
    records_test::writeFile(dir_ / "achievements.txt",
                            "AC_Biologist,BIOLOGIST,Zenbu.,,True\n"
                            "AC_Novice_Rescue,NOVICE RESCUER,Dekita.\\nYatta!,Ikkai.,False\n"
                            "AC_Jovarin,JOVARIN,a,b,False\n");
    EXPECT_EQ(jvGameCenter::getAchievementsKeys(),
              (std::vector<std::string>{"AC_Novice_Rescue", "AC_Apprentice_Rescue", "AC_Biologist",
                                        "AC_Static_Electricity"}));
    auto d = records::loadAchievementDescriptions();
    EXPECT_EQ(d[0].helpAfter, "Dekita.\nYatta!");
    EXPECT_EQ(d[0].help, "Ikkai.");
    // Apprentice has no line in this file, so its whole text is English. Biologist below has one
    // with an empty help field, so only that field falls back.
    EXPECT_EQ(d[1].help, "Rescue ten times.");
    EXPECT_EQ(d[2].helpAfter, "Zenbu.");
    EXPECT_EQ(d[2].help, "Beat every kind.");
    NS::setLanguageOverride("F");
    records_test::writeFile(dir_ / "achievementsf.txt",
                            "AC_Biologist,BIOLOGISTE,Toutes.,Chaque sorte.,True\n");
    // The same language fell back to English above; now that its file exists the text comes from
    // there, so a missing file is not remembered.
    EXPECT_EQ(records::loadAchievementDescriptions()[2].help, "Chaque sorte.");
    NS::setLanguageOverride("");
}

TEST_F(GameCenterTest, ProgressIsAFractionCappedAtCompleteAndACompleteOneIgnoresLaterReports) {
    jvGameCenter::updateAchievementWithIdentifer(JV::APPRENTICE_RESCUE, 0.5, nullptr);
    EXPECT_EQ(percent(JV::APPRENTICE_RESCUE), 50);
    jvGameCenter::updateAchievementWithIdentifer(JV::APPRENTICE_RESCUE, 0.2, nullptr);
    EXPECT_EQ(percent(JV::APPRENTICE_RESCUE), 20);  // a report replaces the progress

    // 5 would be 500 percent and is capped at 100.
    jvGameCenter::updateAchievementWithIdentifer(JV::NOVICE_RESCUE, 5, nullptr);
    EXPECT_EQ(percent(JV::NOVICE_RESCUE), 100);
    EXPECT_TRUE(jvGameCenter::isCompleteAchievementWithIdentifer(JV::NOVICE_RESCUE));
    // Passes a real layer, so a banner would be seen if this late report were taken for a new
    // completion.
    jvGameCenter::updateAchievementWithIdentifer(JV::NOVICE_RESCUE, 0.1, layer_);
    EXPECT_EQ(percent(JV::NOVICE_RESCUE), 100);
    EXPECT_TRUE(strips().empty());  // no banner for a report that changes nothing

    // Unavailable: dropped.
    jvGameCenter::isGameCenterAvailable = false;
    jvGameCenter::updateAchievementWithIdentifer(JV::BIOLOGIST, 1, layer_);
    EXPECT_EQ(percent(JV::BIOLOGIST), 0);
    // The flag is static and would otherwise stay off for the tests that follow.
    jvGameCenter::isGameCenterAvailable = true;
}

// The node a report names is where its banner goes, not something the client
// keeps: a screen that was left goes with its fonts, and a later report
// without a node shows no banner on it.
TEST_F(GameCenterTest, TheNodeOfAReportIsNotKeptAlive) {
    Ref<CCNode> screen = CCNode::node();
    // Kept only to compare addresses; it holds no reference.
    CCNode* was = screen.get();
    jvGameCenter::updateAchievementWithIdentifer(JV::BIOLOGIST, 0.5, screen);
    // parentNode is a weak reference, so it has to be locked to reach the node and gives null once
    // the node is gone.
    EXPECT_EQ(jvGameCenter::parentNode.lock().get(), was);
    screen->removeAllChildrenWithCleanup(true);
    // If anything else held the screen, clearing the test's reference would not destroy it and the
    // check for null below would mean nothing.
    ASSERT_EQ(screen->refCount(), 1) << "only the test holds the screen";
    screen = nullptr;
    EXPECT_EQ(jvGameCenter::parentNode.lock(), nullptr);
    // A completion that arrives after its screen was left must get by without the node.
    jvGameCenter::UpdateAchievementCallback(true, JV::BIOLOGIST, 100);  // no node to show it on
}

TEST_F(GameCenterTest, RefusedReportsWaitInTheQueuesUntilResent) {
    // Queued scores are kept one per leaderboard: 300 does not replace 500, 800 does, and the
    // combo of 9 has an entry of its own, hence a count of 2.
    jvGameCenter::reportLeaderBoardCallback(false, JV::L_SCORES, 500);
    jvGameCenter::reportLeaderBoardCallback(false, JV::L_SCORES, 300);
    jvGameCenter::reportLeaderBoardCallback(false, JV::L_MAX_COMBO, 9);
    ASSERT_EQ(jvGameCenter::unreportedScores->count(), 2);
    EXPECT_EQ(jvGameCenter::unreportedScores->objectForKey(JV::L_SCORES)->score, 500);  // the higher stays
    jvGameCenter::reportLeaderBoardCallback(false, JV::L_SCORES, 800);
    EXPECT_EQ(jvGameCenter::unreportedScores->objectForKey(JV::L_SCORES)->score, 800);

    // Two refusals for one achievement share a single entry, which ends up at 100.
    jvGameCenter::UpdateAchievementCallback(false, JV::BIOLOGIST, 25);
    jvGameCenter::UpdateAchievementCallback(false, JV::BIOLOGIST, 100);
    ASSERT_EQ(jvGameCenter::unreportedAchievements->count(), 1);
    EXPECT_EQ(jvGameCenter::unreportedAchievements->objectForKey(JV::BIOLOGIST)->percentComplete, 100);

    // The saved texts carry the queues.
    records::saveDataWithTemporaryExit(true);
    // Each entry is written as key, colon, id, slash and value, with commas between entries. The
    // combo comes before the scores although it was refused after them.
    EXPECT_EQ(store().getString("unreportedScores", ""),
              "LB_Max_Combo:LB_Max_Combo/9,LB_Scores:LB_Scores/800");
    EXPECT_EQ(store().getString("unreportedAchievements", ""), "AC_Biologist:AC_Biologist/100");

    // Resending empties each queue before the call returns. Only the achievement, queued at 100,
    // makes a banner; the two scores make none.
    jvGameCenter::retrieveScoresFromDevice();
    jvGameCenter::retrieveAchievementsFromDeviceWithParent(layer_);
    EXPECT_EQ(jvGameCenter::unreportedScores->count(), 0);
    EXPECT_EQ(jvGameCenter::unreportedAchievements->count(), 0);
    EXPECT_EQ(strips().size(), 1u);  // the resent completion is announced on the given parent
}

TEST_F(GameCenterTest, ClearingSetsEveryProgressBackToZeroAndKeepsTheTexts) {
    jvGameCenter::updateAchievementWithIdentifer(JV::BIOLOGIST, 1, nullptr);
    jvGameCenter::reportLeaderBoardCallback(false, JV::L_SCORES, 5);
    jvGameCenter::clearAllAchievements();
    // A later report cannot lower a completed achievement, but clearing does. It also empties the
    // queue of refused scores, while the title read from the asset stays.
    EXPECT_EQ(percent(JV::BIOLOGIST), 0);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer(JV::BIOLOGIST)->title, "BIOLOGIST");
    EXPECT_EQ(jvGameCenter::unreportedScores->count(), 0);
    EXPECT_TRUE(logged("clear All Achievements"));
}

TEST_F(GameCenterTest, BannersStack22PointsApartWithinThreeSeconds) {
    JV::safeTop = 20;
    const float H = 640, T = 20, hud = 32;  // banners stack under the HUD's top row
    jvGameCenter::updateAchievementWithIdentifer(JV::NOVICE_RESCUE, 1, layer_);
    clock_ += 0.5;
    jvGameCenter::updateAchievementWithIdentifer(JV::APPRENTICE_RESCUE, 1, layer_);
    // The time is measured from the banner before, not from the first of the stack: this one comes
    // 3.4 s after the first and still takes the third place.
    clock_ += 2.9;  // 2.9 s after the one before: still the same stack
    jvGameCenter::updateAchievementWithIdentifer(JV::BIOLOGIST, 1, layer_);
    // More than three seconds of quiet, so the next banner starts again at the top place.
    clock_ += 4;
    jvGameCenter::updateAchievementWithIdentifer(JV::STATIC_ELECTRICITY, 1, layer_);

    std::vector<CCSprite*> s = strips();
    ASSERT_EQ(s.size(), 4u);
    // 640 - 32 - 22 - 20 = 566 for the first strip, then 544 and 522; the fourth is back at 566.
    EXPECT_FLOAT_EQ(s[0]->position().y, H - hud - 22 - T);
    EXPECT_FLOAT_EQ(s[1]->position().y, H - hud - 44 - T);
    EXPECT_FLOAT_EQ(s[2]->position().y, H - hud - 66 - T);
    EXPECT_FLOAT_EQ(s[3]->position().y, H - hud - 22 - T);  // a new stack under the HUD
    EXPECT_FLOAT_EQ(s[0]->position().x, -5);
    // Every strip is one strip high: none reaches up into the HUD's row.
    EXPECT_FLOAT_EQ(s[0]->scaleY(), 2);
    EXPECT_FLOAT_EQ(s[1]->scaleY(), 2);
    EXPECT_FLOAT_EQ(s[3]->scaleY(), 2);
    EXPECT_FLOAT_EQ(s[0]->scaleX(), 370.0f / 160);
    EXPECT_EQ(s[0]->opacity(), 128);
    EXPECT_TRUE(logged("show achievement: BIOLOGIST"));

    // Each banner is strip, cup and a sheet holding the title.
    EXPECT_EQ(layer_->children()->count(), 12);
}

TEST_F(GameCenterTest, ABannerShowsItsTitleAndGoesAfterThreeSeconds) {
    // In cocos2d a node's actions stay paused until it has entered, so without this the banner
    // would never time out.
    layer_->onEnter();
    jvGameCenter::updateAchievementWithIdentifer(JV::NOVICE_RESCUE, 1, layer_);
    bool titleShown = false;
    // The title is drawn by a font object and not by the strip, so it is looked for among the
    // fonts alive now.
    for (jvFont* f : jvFont::liveFonts()) titleShown |= f->text() == "NOVICE RESCUER";
    EXPECT_TRUE(titleShown);

    // 100 ticks of 1/30 s are about 3.33 s, just past the three seconds a banner stays.
    for (int frame = 0; frame < 100; ++frame) Scene2D::CCActionManager::sharedManager()->tick(1.0f / 30);
    EXPECT_TRUE(strips().empty());
    // Nodes may remain on the layer, but none may still hold children such as the title's letters.
    for (const Ref<CCNode>& n : layer_->children()->list())
        EXPECT_TRUE(!n->children() || n->children()->count() == 0) << "z " << n->zOrder();
    for (jvFont* f : jvFont::liveFonts()) EXPECT_NE(f->text(), "NOVICE RESCUER");
    layer_->onExit();
}

TEST_F(GameCenterTest, NoBannerWithoutAParentOrForAnIncompleteAchievement) {
    // 0.99 is not complete even with a layer to draw on, and the next report is complete but has
    // no layer; neither may show a banner or log one.
    jvGameCenter::updateAchievementWithIdentifer(JV::APPRENTICE_RESCUE, 0.99, layer_);
    jvGameCenter::updateAchievementWithIdentifer(JV::NOVICE_RESCUE, 1, nullptr);
    EXPECT_TRUE(strips().empty());
    for (const std::string& l : host_.logLines())
        EXPECT_EQ(l.find("show achievement"), std::string::npos) << l;

    // setCannotDisplayToNode holds only until the next report.
    jvGameCenter::setCannotDisplayToNode();
    jvGameCenter::updateAchievementWithIdentifer(JV::BIOLOGIST, 1, layer_);
    // The single strip is Biologist's. Novice was completed above without a node, and its banner
    // is not made up for later.
    EXPECT_EQ(strips().size(), 1u);
}

}  // namespace
