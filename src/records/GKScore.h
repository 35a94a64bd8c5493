// A leaderboard score waiting for the service.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/NSObject.h"
#include "foundation/Ref.h"

class GKScore : public NSObject {
public:
    GKScore(std::string identifer_, int64_t score_) : score(score_), identifer(std::move(identifer_)) {}

    // "leaderboard/score".
    std::string ToString() const;
    // Null unless the text has exactly one "/"; an unreadable number gives 0.
    static Ref<GKScore> MakeFromString(const std::string& str);

    int64_t score = 0;
    std::string identifer;  // the leaderboard identifier
};
