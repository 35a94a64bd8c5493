// jovarin --verify LINK|FILE: replays a run headless at full speed, with the
// saved records it carries and nothing read from or written to disk but the
// assets, and prints what it reported as one JSON object on standard output.
// Exit 2 with one line on standard error for a run it will not replay (a
// link that does not read, another version, other assets, too many frames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Options.h"
#include "host/Host.h"

namespace app {

// One leaderboard report (kind "report") or table entry of the totals (kind "totals").
struct RunReport {
    uint64_t frame = 0;
    std::string kind, board;
    int64_t value = 0;
    std::string mode, difficulty;  // of the play it belongs to
};

// An achievements service that logs every leaderboard report with the frame
// and the play it came from.
class ReportLog : public host::AchievementsService {
public:
    explicit ReportLog(const uint64_t* frame) : frame_(frame) {}
    bool isSignedIn() const override { return false; }
    void showLeaderboards() override {}
    void showAchievements() override {}
    void reportScore(const std::string& board, int64_t value) override;
    void reportAchievement(const std::string&, double) override {}
    // A score the totals wrote into a local table.
    void tableEntry(bool survival, int64_t value);
    std::vector<RunReport> reports;

private:
    const uint64_t* frame_;
};

// The mode (story, survival, story2p, survival2p, versus) and difficulty
// (EASY ... PHANTASM) of the play under way.
std::string playMode();
std::string playDifficulty();

int verifyRun(const Options& o);

}  // namespace app
