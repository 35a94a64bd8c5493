/*
 * Converts an achievement's progress to and from its one-line saved text.
 */
#include "records/GKAchievement.h"

#include "records/PrefsText.h"

std::string GKAchievement::ToString() const {
    return identifier + "/" + records::formatDouble(percentComplete);
}

Ref<GKAchievement> GKAchievement::MakeFromString(const std::string& str) {
    size_t slash = str.find('/');
    // "a/50" gives identifier "a" and 50 percent; an identifier containing a slash would not read
    // back.
    if (slash == std::string::npos || str.find('/', slash + 1) != std::string::npos) return nullptr;
    double percent = records::parseDouble(std::string_view(str).substr(slash + 1)).value_or(0.0);
    return makeRef<GKAchievement>(str.substr(0, slash), percent);
}
