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

// The asset of a language code: "achievementse" for English, "achievements"
// for Japanese, "achievements" + the lower-case code for the others ("achievementsf").
std::string achievementDescriptionsAssetName(const std::string& languageCode);
// The asset of the current language.
std::string achievementDescriptionsAssetName();

// The descriptions of the current language, in the order of the English list;
// every text the language's asset lacks (the asset, its line or an empty field)
// is the English one. Empty when neither asset is there.
std::vector<AchievementDescription> loadAchievementDescriptions();

}  // namespace records
