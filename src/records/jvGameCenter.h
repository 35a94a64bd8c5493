// The achievements and leaderboards client: local progress of every
// achievement, the queues of reports the service has not accepted, and the
// banner shown over the running screen when an achievement completes. One
// instance (JV::gameCenter); its state is class-wide.
//
// No service is connected (GameCenterLib does nothing), so every report is
// answered at once as accepted and the queues fill only from the saved data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/NSArray.h"
#include "records/GKAchievement.h"
#include "records/GKScore.h"
#include "runtime/CCNode.h"

using GKAchievementDictionary = NSMutableDictionary<Ref<GKAchievement>>;
using GKScoreDictionary = NSMutableDictionary<Ref<GKScore>>;

class jvGameCenter : public Scene2D::CCNode {
public:
    // Creates the client, stores it in JV::gameCenter, sets it up and logs in.
    static Ref<jvGameCenter> gameCenter();
    static Ref<jvGameCenter> node();

    // New empty dictionaries, then the descriptions (when available).
    jvGameCenter* init() override;
    void setup();
    void login();

    static bool isGameCenterAvailableCheck() { return true; }
    static bool isAuthenticated() { return isGameCenterAvailable && isAuthenticated_; }
    // A sign-in change reported by the host.
    static void authenticationChanged();
    static void registerForAuthenticationNotification() {}

    // Titles and texts from the descriptions asset into the live records.
    static void loadAchievements();
    // Identifiers of the asset's valid lines in file order; empty without the asset.
    static std::vector<std::string> getAchievementsKeys();
    // The live record, created with progress 0 when missing.
    static Ref<GKAchievement> getAchivementForIdentifer(const std::string& identifer);
    static bool isCompleteAchievementWithIdentifer(const std::string& identifer);

    // percent is a fraction: 1 or more completes. Ignored once complete.
    static void updateAchievementWithIdentifer(const std::string& identifer, double percent,
                                               const Ref<Scene2D::CCNode>& parent);
    static void reportLeaderBoardWithCategory(const std::string& category, int64_t score);
    static void reportLeaderBoardWithCategory(const std::string& category, int score) {
        reportLeaderBoardWithCategory(category, int64_t(score));
    }
    // Reported as the integer part of score × 100.
    static void reportLeaderBoardWithCategory(const std::string& category, float score_float);

    // Resend the queues.
    static void retrieveScoresFromDevice();
    static void retrieveAchievementsFromDeviceWithParent(const Ref<Scene2D::CCNode>& node);

    static void showLeaderBoard();
    static void showAchievement();
    static void clearAllAchievements();

    // The banner of a complete achievement on parent (nothing without one).
    static void showAchievementDisplayWithObject(const Ref<GKAchievement>& ac,
                                                 const Ref<Scene2D::CCNode>& parent);
    static void setCannotDisplayToNode() { cannotDisplayToNode = true; }
    static void initAchievementY() { achievementDisplayedTime = 0; }

    // Answers of the service.
    static void LoginCallback(bool success);
    static void reportLeaderBoardCallback(bool success, const std::string& category, int64_t scr);
    static void RetrieveScoresCallback(bool success, const std::string& category, int64_t scr);
    static void ClearAllAchievementsCallback(bool success);
    static void UpdateAchievementCallback(bool success, const std::string& identifer, double percent);
    static void RetrieveAchievementsCallback(bool success, const std::string& identifer, double percent);

    // Seconds since the start of the process, the banners' clock. A test may
    // replace it; null restores the host's real-time clock.
    static double now();
    static void setClock(std::function<double()> secondsSinceStart);
    // The class-wide state below back to what a fresh process has (signed
    // out, nothing reported, the host's clock): what a test starts from.
    static void resetAll();

    // ---- class-wide state ----------------------------------------------------------
    static inline bool isGameCenterAvailable = false;
    static inline bool isAuthenticated_ = false;
    static inline Ref<NSMutableDictionary<std::string>> achievementsName =
        makeRef<NSMutableDictionary<std::string>>();
    static inline Ref<GKAchievementDictionary> achievements = makeRef<GKAchievementDictionary>();
    static inline Ref<GKScoreDictionary> unreportedScores = makeRef<GKScoreDictionary>();
    static inline Ref<GKAchievementDictionary> unreportedAchievements = makeRef<GKAchievementDictionary>();
    static inline double achievementDisplayedTime = 0;
    static inline int32_t achievementY = 0;
    static inline bool cannotDisplayToNode = false;
    // False leaves the banners out (a test shows they change nothing the rules decide).
    static inline bool bannersShown = true;
    // Where the banners show: the node of the last report, not kept alive by
    // this (a scene that was left goes, and no banner is put on it).
    static inline WeakRef<Scene2D::CCNode> parentNode;

private:
    static void newDictionaries();
};
