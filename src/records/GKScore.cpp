/*
 * Converts a leaderboard score to and from its one-line text.
 */
#include "records/GKScore.h"

#include "records/PrefsText.h"

std::string GKScore::ToString() const { return identifer + "/" + std::to_string(score); }

Ref<GKScore> GKScore::MakeFromString(const std::string& str) {
    size_t slash = str.find('/');
    // "b/120" gives "b" and 120; "b/1/2" and "b" give null.
    if (slash == std::string::npos || str.find('/', slash + 1) != std::string::npos) return nullptr;
    int64_t score = records::parseInt64(std::string_view(str).substr(slash + 1)).value_or(0);
    return makeRef<GKScore>(str.substr(0, slash), score);
}
