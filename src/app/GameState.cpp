/*
 * Appends to an already begun JSON object the texts on screen and, while there is a current field,
 * its counters and players. Each member brings its leading comma, so the caller must have written
 * a member before and closes the object itself.
 */
#include "app/GameState.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/Json.h"
#include "game/FieldScene.h"
#include "game/jvFont.h"

namespace app {

namespace {
// Writes an array even when there are no texts, so a reader finds "texts" in each dump.
void appendTexts(std::ostringstream& o, const std::vector<jvFont::ScreenText>& texts) {
    o << '[';
    bool first = true;
    for (const auto& t : texts) {
        if (!first) o << ',';
        first = false;
        o << "{\"text\":";
        jsonString(o, t.text);
        o << ",\"x\":" << jsonNumber(t.x) << ",\"y\":" << jsonNumber(t.y) << '}';
    }
    o << ']';
}
}  // namespace

void appendGameState(std::ostringstream& o) {
    o << ",\"texts\":";
    appendTexts(o, jvFont::visibleTexts());
    // What the online boards' answers put on screen: not the game's state,
    // so it is listed apart and only when there is any.
    auto side = jvFont::sideTexts();
    if (!side.empty()) {
        o << ",\"online_texts\":";
        appendTexts(o, side);
    }
    // Without a current field the member is left out altogether, so its absence tells a reader
    // that no play is on.
    if (FieldScene* field = FieldScene::current()) {
        FieldScene::State st = field->state();
        o << ",\"field\":{\"enemyLeft\":" << st.enemyLeft << ",\"enemyMax\":" << st.enemyMax
          << ",\"started\":" << (st.isStartMove ? "true" : "false")
          << ",\"gameOver\":" << (st.isGameOver ? "true" : "false")
          << ",\"paused\":" << (st.isPause ? "true" : "false") << ",\"players\":[";
        // Bounded by the player count and by two, whichever is smaller, so a one-player field
        // lists one entry.
        for (int i = 0; i < st.players && i < 2; ++i) {
            const auto& p = st.player[static_cast<size_t>(i)];
            if (i) o << ',';
            o << "{\"x\":" << jsonNumber(p.position.x) << ",\"y\":" << jsonNumber(p.position.y)
              << ",\"lives\":" << p.lives << ",\"weaponMode\":" << p.weaponMode
              << ",\"out\":" << (p.out ? "true" : "false") << '}';
        }
        o << "]}";
    }
}

}  // namespace app
