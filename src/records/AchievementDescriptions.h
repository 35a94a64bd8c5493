// The achievement descriptions asset: one line per achievement,
// "identifier,title,helpAfter,help,hidden", double quotes ignored, "\n" (the two
// characters) standing for a line break in the two descriptions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct AchievementDescription {
    std::string identifier;
    std::string title;
    std::string helpAfter;
    std::string help;
    bool hidden = false;
};

namespace records {

// The valid lines in file order; a line without exactly five fields is skipped,
// a hidden field other than "True"/"False" (any case) reads as false.
std::vector<AchievementDescription> parseAchievementDescriptions(std::string_view text);

// "achievementse" for English, "achievements" for every other language.
std::string achievementDescriptionsAssetName();

// The descriptions of the current language; empty when the asset is missing.
std::vector<AchievementDescription> loadAchievementDescriptions();

}  // namespace records
