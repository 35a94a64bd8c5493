// The binding to an online achievements and leaderboards service. No service is
// connected: every operation does nothing, and the client answers its own
// reports as accepted. A real binding would call the callbacks with the
// service's answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class GameCenterLib {
public:
    GameCenterLib() = delete;

    using AuthenticateCallback = std::function<void(bool success)>;
    using ReportScoreCallback = std::function<void(bool success, const std::string& category, int64_t score)>;
    using ClearCallback = std::function<void(bool success)>;
    using UpdateAchievementCallback =
        std::function<void(bool success, const std::string& identider, double percent)>;

    static void AuthenticateWithCallback(AuthenticateCallback callback) {}
    static void ReportLeaderBoardWithCategory(const std::string& category, int64_t score,
                                              ReportScoreCallback callback) {}
    static void ClearAllAchievementsWithCallback(ClearCallback callback) {}
    static void UpdateAchievementWithIdentifer(const std::string& identifer, double percent,
                                               UpdateAchievementCallback callback) {}
};
