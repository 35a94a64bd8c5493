/*
 * Supplies shared building blocks for windows and scenes: text lookup, sheets, labels, frames, the
 * open and close scaling, and sound. Rescue and hint texts both go through lookUp, which loads a
 * tab-separated asset, splits it into lines and then fields, and compares the leading fields with
 * a key. The builders attach to a parent when given one and return the new object either way, so a
 * caller can also place it itself.
 */
#include "screens/FlowKit.h"

#include <optional>

#include "actions/CCNodeActions.h"
#include "actions/CCTransitionScene.h"
#include "foundation/NSLocalizedString.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"
#include "game/jvTextAsset.h"
#include "media/OpenPlayer.h"
#include "runtime/CCDirector.h"

using namespace Scene2D;

namespace flowkit {

namespace {

// The TAB-separated fields of one line.
std::vector<std::string> fields(const std::string& line) {
    // There is one more field than there are tabs: an empty line gives one empty field, and a tab
    // at the end gives an empty last one.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// The text of the first line whose leading fields equal key, or empty.
std::string lookUp(const std::string& asset, const std::vector<std::string>& key) {
    std::optional<std::string> text = jvLoadTextAsset(asset);
    if (!text) return {};
    for (const std::string& line : splitLines(*text)) {
        std::vector<std::string> f = fields(line);
        // The field count must be exactly the key plus one text. For the key {"solo_3", "J"} a
        // line needs three fields, so blank lines and texts containing a tab are passed over. The
        // asset is loaded anew on each call.
        if (f.size() != key.size() + 1) continue;
        bool match = true;
        for (size_t i = 0; i < key.size() && match; ++i) match = f[i] == key[i];
        // Each entry occupies one physical line, so its breaks are stored encoded and restored
        // here.
        if (match) return jvDecodeLineBreaks(f.back());
    }
    return {};
}

}  // namespace

std::string language() { return NS::NSLocalizedString("language"); }

bool hasTranslation(const std::string& code) {
    // "E" is absent, so English gives false, as does any unlisted code.
    static const char* const kCodes[] = {"J", "C", "T", "S", "F", "G", "I"};
    for (const char* c : kCodes)
        if (code == c) return true;
    return false;
}

ForeignLine addForeignLine(CCNode* layer, const std::string& text, float y) {
    const float s = JV::screenScale;
    Ref<CCLabel> label = CCLabel::labelWithString(text, "Helvetica", 16 * s);
    label->setPosition(CGPoint(JV::screenSize.width / 2, y));
    if (layer) layer->addChild(label, 2000);
    return {text, label};
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        // "a\n\nb\n" gives "a", "" and "b": blank lines in the middle are kept, while the final
        // feed adds nothing.
        if (nl == std::string::npos) {
            // A final line feed ends the last line; it does not open another.
            if (start < text.size()) lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

std::string rescueText(const std::string& code) { return lookUp("rescue_text", {code}); }

std::string hintText(const std::string& hint, const std::string& code) {
    return lookUp("hint_text", {hint, code});
}

Ref<CCSpriteSheet> addSheet(CCNode* parent, int z, bool additive) {
    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithTexture(jvSpriteUtil::allTexture());
    if (additive) sheet->setBlendFunc(jvSpriteUtil::additive());
    if (parent) parent->addChild(sheet, z);
    return sheet;
}

Ref<jvFont> addText(CCNode* sheet, const std::string& text, CGPoint centre, int z, int tag) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->setCentering(centre);
    if (sheet && f->sprite()) sheet->addChild(f->sprite(), z, tag);
    return f;
}

Ref<CCTMXTiledMap> addFrame(CCNode* parent, const std::string& name, int z) {
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(name);
    map->setAnchorPoint(CGPoint(0.5f, 0.5f));
    map->setPosition(CGPoint(JV::screenSize.width / 2, JV::screenSize.height / 2));
    map->setScale(2 * JV::screenScale);
    if (parent) parent->addChild(map, z);
    return map;
}

void growIn(CCNode* window) {
    window->setScaleX(1);
    // The height is set to zero at once, so the window is already closed when the action starts;
    // the width is at its final value and only the height grows.
    window->setScaleY(0);
    window->runAction(CCScaleTo::actionWithDuration(0.1f, 1, 1));
}

// The action is returned without being run, so the caller can chain what follows the shrink, such
// as removing the window.
Ref<CCFiniteTimeAction> shrinkOut() { return CCScaleTo::actionWithDuration(0.1f, 1, 0); }

void play(int id, float pitch, bool loop) {
    // A negative id means no sound and returns before the player is touched; stop and playBGM
    // follow the same rule.
    if (id >= 0) JV::sound().play(id, pitch, loop);
}

void stop(int id) {
    if (id >= 0) JV::sound().stop(id);
}

void playBGM(int id) {
    if (id >= 0) JV::sound().playBGM(id);
}

void stopBGM() { JV::sound().stopBGM(); }

}  // namespace flowkit
