/*
 * Builds the achievement texts for the current language, filling gaps from English. The language
 * code picks an asset name, the asset's text is split into lines and fields, and the two resulting
 * lists are merged by identifier. Unless it is empty, the English list decides which achievements
 * exist, their order and their hidden flag, and the translation replaces texts only.
 */
#include "records/AchievementDescriptions.h"

#include <algorithm>

#include "foundation/NSLocalizedString.h"
#include "game/jvTextAsset.h"
#include "records/PrefsText.h"

namespace records {

std::vector<AchievementDescription> parseAchievementDescriptions(std::string_view text) {
    std::vector<AchievementDescription> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t lf = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        // Going one past the end after the last line is what ends the loop. A final line feed
        // leaves pos equal to the size, so one empty line is still read and then dropped for its
        // field count.
        pos = lf == std::string_view::npos ? text.size() + 1 : lf + 1;

        std::string line;
        line.reserve(raw.size());
        for (char c : raw)
            if (c != '"') line += c;
        // A file saved with CRLF line ends keeps its last field readable.
        if (!line.empty() && line.back() == '\r') line.pop_back();

        std::vector<std::string> fields;
        size_t start = 0;
        // Quotes are already gone, so a comma between them splits too. Splitting stops at a sixth
        // field, enough to reject the line: "a,b,c,d,True" is kept, "a,b,c,d,e,True" is not.
        while (fields.size() <= 5) {
            size_t comma = line.find(',', start);
            fields.push_back(
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (fields.size() != 5) continue;

        AchievementDescription d;
        d.identifier = fields[0];
        d.title = fields[1];
        d.helpAfter = jvDecodeLineBreaks(fields[2]);
        d.help = jvDecodeLineBreaks(fields[3]);
        d.hidden = parseBool(fields[4]).value_or(false);
        out.push_back(std::move(d));
    }
    return out;
}

std::string achievementDescriptionsAssetName(const std::string& languageCode) {
    if (languageCode == "E") return "achievementse";
    if (languageCode == "J") return "achievements";
    std::string name = "achievements";
    for (char c : languageCode) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

std::string achievementDescriptionsAssetName() {
    return achievementDescriptionsAssetName(NS::NSLocalizedString());
}

std::vector<AchievementDescription> loadAchievementDescriptions() {
    auto load = [](const std::string& name) {
        std::optional<std::string> text = jvLoadTextAsset(name);
        return text ? parseAchievementDescriptions(*text) : std::vector<AchievementDescription>{};
    };
    const std::string own = achievementDescriptionsAssetName();
    std::vector<AchievementDescription> english = load(achievementDescriptionsAssetName("E"));
    if (own == achievementDescriptionsAssetName("E")) return english;
    std::vector<AchievementDescription> translated = load(own);
    // With nothing to merge into, the translation is returned as it stands, in its own order.
    if (english.empty()) return translated;
    for (AchievementDescription& d : english) {
        // The first match wins when the translation repeats an identifier.
        auto t = std::find_if(translated.begin(), translated.end(),
                              [&](const AchievementDescription& x) { return x.identifier == d.identifier; });
        if (t == translated.end()) continue;
        if (!t->title.empty()) d.title = t->title;
        if (!t->help.empty()) d.help = t->help;
        if (!t->helpAfter.empty()) d.helpAfter = t->helpAfter;
    }
    return english;
}

}  // namespace records
