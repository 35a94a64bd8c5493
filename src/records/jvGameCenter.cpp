/*
 * Keeps the local progress of achievements, passes scores and progress to the service and puts up
 * the banner of a completed achievement. The state is class-wide, so making a client with node or
 * gameCenter replaces the dictionaries filled before. A request sent through GameCenterLib is
 * answered at once by calling its answer function with success, so record, queue and banner are
 * settled when the request returns. Reports and resends do nothing until login or
 * authenticationChanged has set isGameCenterAvailable. Banners go on the node last remembered in
 * parentNode.
 */
#include "records/jvGameCenter.h"

#include <cmath>
#include <limits>

#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "foundation/NSLog.h"
#include "game/JV.h"
#include "game/jvFont.h"
#include "game/jvScreenHelpers.h"
#include "host/Host.h"
#include "media/OpenPlayer.h"
#include "records/AchievementDescriptions.h"
#include "records/GameCenterLib.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTextureCache.h"
#include "runtime/CCAction.h"

using namespace Scene2D;

namespace {

// Allocated once and never freed, so the override can still be read while static objects are
// destroyed at exit.
std::function<double()>& clockOverride() {
    static auto* f = new std::function<double()>();
    return *f;
}

double hostSeconds() { return host::current().system->realTimeSeconds(); }

// Waits, fades out and takes itself out of the tree. keep rides along with the
// last call, so it lives exactly as long as the banner part does.
Ref<CCFiniteTimeAction> bannerLife(CCNode* node, Ref<CCFiniteTimeAction> fade, Ref<NSObject> keep = nullptr) {
    // The first argument is the cleanup flag; the second slot exists only when there is something
    // to keep. The 2-second wait and the 1-second fades passed in this file add up to the 3
    // seconds used as the stacking limit in showAchievementDisplayWithObject.
    SelArgs args(keep ? 2 : 1);
    args[0].emplace<bool>(true);
    if (keep) args[1].emplace<Ref<NSObject>>(std::move(keep));
    return CCSequence::actions(
        CCDelayTime::actionWithDuration(2),
        CCFiniteTimeActionList{std::move(fade), CCCallFuncND::actionWithTarget(
                                                    node, "removeFromParentAndCleanup", std::move(args))});
}

}  // namespace

double jvGameCenter::now() {
    if (clockOverride()) return clockOverride()();
    // Fixed by the first call that reaches the host clock, so removing an override resumes the old
    // count instead of starting again at 0.
    static double start = hostSeconds();
    return hostSeconds() - start;
}

void jvGameCenter::setClock(std::function<double()> secondsSinceStart) {
    clockOverride() = std::move(secondsSinceStart);
}

Ref<jvGameCenter> jvGameCenter::node() {
    Ref<jvGameCenter> gc = makeRef<jvGameCenter>();
    gc->init();
    return gc;
}

// The order matters: setup replaces the dictionaries, then login sets isGameCenterAvailable,
// without which loadAchievements would fill nothing. Saved progress has to go in after this call,
// since anything stored earlier is dropped with the old dictionaries.
Ref<jvGameCenter> jvGameCenter::gameCenter() {
    Ref<jvGameCenter> gc = node();
    JV::gameCenter = gc;
    gc->setup();
    gc->login();
    return gc;
}

void jvGameCenter::resetAll() {
    isGameCenterAvailable = isAuthenticated_ = false;
    newDictionaries();
    achievementDisplayedTime = 0;
    achievementY = 0;
    cannotDisplayToNode = false;
    parentNode = nullptr;
    setClock(nullptr);
}

// Makes new objects instead of emptying the old ones, so a Ref taken to a dictionary earlier keeps
// the old contents and sees no later change.
void jvGameCenter::newDictionaries() {
    achievementsName = makeRef<NSMutableDictionary<std::string>>();
    achievements = makeRef<GKAchievementDictionary>();
    unreportedScores = makeRef<GKScoreDictionary>();
    unreportedAchievements = makeRef<GKAchievementDictionary>();
}

jvGameCenter* jvGameCenter::init() {
    CCNode::init();
    newDictionaries();
    loadAchievements();
    return this;
}

void jvGameCenter::setup() {
    newDictionaries();
    achievementDisplayedTime = 0;
    now();  // the banners' clock starts with the client
}

void jvGameCenter::login() {
    isGameCenterAvailable = true;
    GameCenterLib::AuthenticateWithCallback(LoginCallback);
    LoginCallback(true);
}

void jvGameCenter::LoginCallback(bool success) {
    isAuthenticated_ = success;
    if (success) loadAchievements();
}

// Signing out closes only the leaderboard and achievement screens. Reports test
// isGameCenterAvailable alone, so progress is still recorded.
void jvGameCenter::authenticationChanged() {
    isGameCenterAvailable = true;
    isAuthenticated_ = false;
    if (host::current().achievements->isSignedIn()) {
        isAuthenticated_ = true;
        retrieveScoresFromDevice();
        // The null parent clears parentNode, so achievements completed by this resend get no
        // banner.
        retrieveAchievementsFromDeviceWithParent(nullptr);
    }
}

void jvGameCenter::loadAchievements() {
    if (!isGameCenterAvailable) return;
    for (const AchievementDescription& d : records::loadAchievementDescriptions()) {
        // Only the texts are written below, so a reload keeps the progress of a record that
        // already exists.
        Ref<GKAchievement> ac = getAchivementForIdentifer(d.identifier);
        ac->title = d.title;
        ac->help = d.help;
        ac->helpAfter = d.helpAfter;
        ac->hidden = d.hidden;
    }
}

std::vector<std::string> jvGameCenter::getAchievementsKeys() {
    std::vector<std::string> keys;
    for (const AchievementDescription& d : records::loadAchievementDescriptions())
        keys.push_back(d.identifier);
    return keys;
}

Ref<GKAchievement> jvGameCenter::getAchivementForIdentifer(const std::string& identifer) {
    Ref<GKAchievement> ac = achievements->objectForKey(identifer);
    if (!ac) {
        ac = makeRef<GKAchievement>(identifer, 0.0);
        // Callers change the live record by writing to the object returned. Merely asking about an
        // unknown identifier, as isCompleteAchievementWithIdentifer does, also adds it.
        achievements->setObject(ac, identifer);
    }
    return ac;
}

bool jvGameCenter::isCompleteAchievementWithIdentifer(const std::string& identifer) {
    return getAchivementForIdentifer(identifer)->isComplete();
}

// The early return for complete records keeps the banner from coming up again at each check of the
// conditions. Otherwise the fraction becomes a percentage: 0.375 is stored as 37.5, and 1.2 is
// capped at 100.
void jvGameCenter::updateAchievementWithIdentifer(const std::string& identifer, double percent,
                                                  const Ref<CCNode>& parent) {
    // Set before either early return, so even an ignored report moves later banners to this node.
    parentNode = parent;
    if (!isGameCenterAvailable) return;
    // Cleared by each report, so setCannotDisplayToNode holds back only answers that arrive after
    // it and before the next report.
    cannotDisplayToNode = false;
    Ref<GKAchievement> ac = getAchivementForIdentifer(identifer);
    if (ac->isComplete()) return;
    double progress = std::fmin(percent * 100, 100.0);
    if (std::isnan(progress)) progress = 0;
    ac->percentComplete = progress;
    GameCenterLib::UpdateAchievementWithIdentifer(identifer, progress, UpdateAchievementCallback);
    UpdateAchievementCallback(true, identifer, progress);
}

void jvGameCenter::UpdateAchievementCallback(bool success, const std::string& identifer, double percent) {
    Ref<GKAchievement> ac = getAchivementForIdentifer(identifer);
    ac->percentComplete = percent;
    if (!success) {
        unreportedAchievements->removeObjectForKey(identifer);
        unreportedAchievements->setObject(ac, identifer);
    }
    // Goes by local progress: a refused report that reached 100 still shows its banner while it
    // waits in the queue.
    if (!cannotDisplayToNode) showAchievementDisplayWithObject(ac, parentNode.lock());
}

void jvGameCenter::reportLeaderBoardWithCategory(const std::string& category, int64_t score) {
    if (!isGameCenterAvailable) return;
    // The host's service hears every report (a verifier lists them).
    host::current().achievements->reportScore(category, score);
    GameCenterLib::ReportLeaderBoardWithCategory(category, score, reportLeaderBoardCallback);
    reportLeaderBoardCallback(true, category, score);
}

// Truncates toward zero: 7.259 is reported as 725 and -1.239 as -123. The range test is negated as
// a whole so that NaN, which fails both comparisons, also becomes 0.
void jvGameCenter::reportLeaderBoardWithCategory(const std::string& category, float score_float) {
    double v = std::trunc(double(score_float) * 100);
    // Out-of-range values would make the conversion undefined.
    if (!(v > -9.2e18 && v < 9.2e18)) v = 0;
    reportLeaderBoardWithCategory(category, int64_t(v));
}

// Keeps one entry per category with the highest refused score: after 500, a refused 300 changes
// nothing and a refused 800 replaces it.
void jvGameCenter::reportLeaderBoardCallback(bool success, const std::string& category, int64_t scr) {
    if (success) return;
    Ref<GKScore> pending = unreportedScores->objectForKey(category);
    if (!pending)
        unreportedScores->setObject(makeRef<GKScore>(category, scr), category);
    else if (scr > pending->score)
        pending->score = scr;
}

void jvGameCenter::retrieveScoresFromDevice() {
    if (!isGameCenterAvailable) return;
    // RetrieveScoresCallback removes entries while this loop runs, so it walks a list of keys and
    // looks each one up again.
    for (const std::string& category : unreportedScores->getKeys()) {
        Ref<GKScore> s = unreportedScores->objectForKey(category);
        if (!s) continue;
        GameCenterLib::ReportLeaderBoardWithCategory(category, s->score, RetrieveScoresCallback);
        RetrieveScoresCallback(true, category, s->score);
    }
}

void jvGameCenter::RetrieveScoresCallback(bool success, const std::string& category, int64_t scr) {
    if (success) unreportedScores->removeObjectForKey(category);
}

void jvGameCenter::retrieveAchievementsFromDeviceWithParent(const Ref<CCNode>& node) {
    if (!isGameCenterAvailable) return;
    parentNode = node;
    for (const std::string& identifer : unreportedAchievements->getKeys()) {
        Ref<GKAchievement> ac = unreportedAchievements->objectForKey(identifer);
        if (!ac) continue;
        GameCenterLib::UpdateAchievementWithIdentifer(identifer, ac->percentComplete,
                                                      RetrieveAchievementsCallback);
        RetrieveAchievementsCallback(true, identifer, ac->percentComplete);
    }
}

void jvGameCenter::RetrieveAchievementsCallback(bool success, const std::string& identifer, double percent) {
    if (!success) return;
    Ref<GKAchievement> ac = getAchivementForIdentifer(identifer);
    ac->percentComplete = percent;
    unreportedAchievements->removeObjectForKey(identifer);
    showAchievementDisplayWithObject(ac, parentNode.lock());
}

void jvGameCenter::showLeaderBoard() {
    if (isAuthenticated()) host::current().achievements->showLeaderboards();
}

void jvGameCenter::showAchievement() {
    if (isAuthenticated()) host::current().achievements->showAchievements();
}

void jvGameCenter::clearAllAchievements() {
    if (!isGameCenterAvailable) return;
    NS::NSLog("clear All Achievements");
    GameCenterLib::ClearAllAchievementsWithCallback(ClearAllAchievementsCallback);
    // Emptied before the callback, because loadAchievements then creates fresh records at 0;
    // emptying afterwards would throw those away.
    achievements->removeAllObjects();
    unreportedScores->removeAllObjects();
    unreportedAchievements->removeAllObjects();
    ClearAllAchievementsCallback(true);
}

void jvGameCenter::ClearAllAchievementsCallback(bool success) { loadAchievements(); }

void jvGameCenter::showAchievementDisplayWithObject(const Ref<GKAchievement>& ac, const Ref<CCNode>& parent) {
    // Progress below 100 also arrives here and stops before the row offset and the time change, so
    // it takes up no row.
    if (!parent || !ac || !ac->isComplete() || !bannersShown) return;

    const float s = JV::screenScale, W = JV::screenSize.width, H = JV::screenSize.height, T = JV::safeTop;
    double t = now();
    // The limit counts from the latest banner. With s = 2 a row is 44: after a quiet spell,
    // banners at 10, 10.5 and 12 seconds get offsets 0, 44 and 88, and one at 15.5 is back at 0.
    if (t - achievementDisplayedTime > 3)
        achievementY = 0;
    else
        achievementY += int32_t(22 * s);
    achievementDisplayedTime = t;
    // Banners stack down from under the HUD's top row (score, pause button,
    // hearts), so they never print over the score or a heading's row.
    const float y = H - float(achievementY) - 22 * s - s * T - jvScreenHelpers::kHudRowHeight * s;

    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("all_texture");

    Ref<CCSprite> base = CCSprite::spriteWithTexture(tex, JV::rectAchievementBase);
    base->setAnchorPoint(CGPoint(0, 0));
    base->setPosition(CGPoint(-5, y));
    base->setOpacity(128);
    base->setScaleX((W + 10) / JV::rectAchievementBase.size.width * s);
    base->setScaleY(2 * s);
    // The base starts half opaque, so it fades from 128 to 0 rather than from full opacity.
    base->runAction(bannerLife(base.get(), CCFadeTo::actionWithDuration(1, 0)));
    parent->addChild(base, 2000);

    Ref<CCSprite> cup = CCSprite::spriteWithTexture(tex, JV::rectAchievementCup);
    cup->setAnchorPoint(CGPoint(0, 0));
    cup->setPosition(CGPoint(0, y));
    cup->setScale(2 * s);
    cup->runAction(bannerLife(cup.get(), CCFadeOut::actionWithDuration(1)));
    parent->addChild(cup, 2001);

    NS::NSLog("show achievement: " + ac->title);

    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithFile("all_texture");
    parent->addChild(sheet, 2001);
    std::string caps = ac->title;
    for (char& c : caps)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    Ref<jvFont> font = jvFont::fontWithText(caps);
    if (const Ref<CCSprite>& head = font->sprite()) {
        head->setPosition(CGPoint(32 * s, y + 8 * s));
        sheet->addChild(head);
        // The head's last call holds the font, so the title stays a live text
        // while it shows.
        for (const Ref<CCSprite>& glyph : font->spriteArray().list())
            glyph->runAction(bannerLife(glyph.get(), CCFadeOut::actionWithDuration(1),
                                        glyph == head ? Ref<NSObject>(font) : nullptr));
    }

    JV::sound().play(JV::se_hit);
}
