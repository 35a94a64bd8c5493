// The texts the game's font shows on screen now, for tests above the game layer.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/jvFont.h"

namespace test_support {

inline std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const jvFont::ScreenText& t : jvFont::visibleTexts()) out.push_back(t.text);
    return out;
}

inline bool textShown(const std::string& text) {
    const std::vector<jvFont::ScreenText> shown = jvFont::visibleTexts();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const jvFont::ScreenText& t) { return t.text == text; });
}

}  // namespace test_support
