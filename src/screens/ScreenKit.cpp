/*
 * Shared building blocks for the screens, mostly free functions that create a node, attach it when
 * a parent is given, and return it. Translated texts come from tab-separated assets through one
 * lookup, and an empty string stands for every kind of miss. The panels behind texts are measured
 * from lines that are already placed, so the lines must be laid out first. The one lasting setting
 * here is the pointer that replaces the scene factories used by the menus.
 */
#include "screens/ScreenKit.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "actions/CCNodeActions.h"
#include "actions/CCTransitionScene.h"
#include "foundation/NSLocalizedString.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "game/jvSpriteUtil.h"
#include "game/jvTextAsset.h"
#include "media/OpenPlayer.h"
#include "runtime/CCDirector.h"
#include "screens/HintScene.h"
#include "screens/StageTransitionScene.h"

using namespace Scene2D;

namespace screenkit {

namespace {

// The TAB-separated fields of one line.
std::vector<std::string> fields(const std::string& line) {
    // A line with n tabs gives n + 1 fields, empty ones included, so an empty line yields one
    // empty field and the result is never empty.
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
        // A row must hold the key fields and exactly one text field. A stray tab inside the text
        // makes the row one field too long, and it is skipped.
        if (f.size() != key.size() + 1) continue;
        bool match = true;
        for (size_t i = 0; i < key.size() && match; ++i) match = f[i] == key[i];
        // Line breaks are decoded only after the splitting, so a break within a message cannot cut
        // its row in two.
        if (match) return jvDecodeLineBreaks(f.back());
    }
    return {};
}

}  // namespace

std::string language() { return NS::NSLocalizedString("language"); }

bool hasTranslation(const std::string& code) {
    // English is absent, so hasTranslation("E") is false, as it is for an empty or lower-case
    // code.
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

namespace {

// The system font is drawn at about 18 units an em: half an em for Latin,
// Greek and Cyrillic letters, a full em for kana, ideographs and the rest.
float estimatedWidth(const std::string& text) {
    float w = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        // The first byte of a UTF-8 character tells its length, and the mask below keeps that
        // byte's payload bits. For the bytes E3 81 82, n is 3, the mask is 0x0F, and the code
        // point becomes 0x3042, which counts as 18. A character cut off at the end of the text is
        // read as far as it goes. The sum is unscaled; the caller multiplies by the screen scale.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n > 1) cp = c & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < text.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        w += (cp < 0x0250 || (cp >= 0x0370 && cp < 0x0530)) ? 9 : 18;
    }
    return w;
}

// The backing's fill, stretched over area (bottom-left corner and size, in points).
Ref<CCSprite> backing(CGRect area) {
    Ref<CCSprite> b = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), JV::rectTextBackingFill);
    // With the anchor in the corner, the position is the area's origin and both scales stretch up
    // and to the right from it.
    b->setAnchorPoint(CGPoint(0, 0));
    b->setPosition(area.origin);
    b->setScaleX(area.size.width / JV::rectTextBackingFill.size.width);
    b->setScaleY(area.size.height / JV::rectTextBackingFill.size.height);
    b->setOpacity(180);
    return b;
}

}  // namespace

Ref<CCSprite> addForeignBacking(CCNode* layer, const std::vector<ForeignLine>& lines) {
    if (lines.empty()) return nullptr;
    const float s = JV::screenScale, W = JV::screenSize.width;
    // Start values that any real line replaces. If no line is measured, top stays below bottom and
    // no panel is made.
    float top = -1e9f, bottom = 1e9f, width = 0;
    for (const ForeignLine& l : lines) {
        if (!l.label) continue;
        // Each line claims 20 units above its y and 4 below. At scale 1, lines at 100 and 120 give
        // a panel from 96 to 140.
        top = std::max(top, l.label->position().y + 20 * s);
        bottom = std::min(bottom, l.label->position().y - 4 * s);
        width = std::max(width, estimatedWidth(l.text) * s);
    }
    if (top < bottom) return nullptr;
    // Adds 12 units of margin at each side, but keeps the panel at least 4 units from both screen
    // edges.
    width = std::min(width + 24 * s, W - 8 * s);
    Ref<CCSprite> b = backing(CGRect(W / 2 - width / 2, bottom, width, top - bottom));
    if (layer) layer->addChild(b, 1999);
    return b;
}

Ref<CCSprite> addTextBacking(CCNode* sheet, const std::vector<Ref<jvFont>>& lines, int z) {
    const float s = JV::screenScale, W = JV::screenSize.width;
    float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
    for (const Ref<jvFont>& f : lines) {
        if (!f || !f->sprite() || f->textCount() == 0) continue;
        // Glyphs are 16 points square, centred on their positions.
        const CGPoint head = f->sprite()->position();
        const float w = f->getSize().width;
        // Half a glyph plus a margin of 6 units, so a line at 100 covers 86 to 114 at scale 1.
        // Sideways the margin is 8.
        top = std::max(top, head.y + 8 * s + 6 * s);
        bottom = std::min(bottom, head.y - 8 * s - 6 * s);
        left = std::min(left, head.x - 8 * s - 8 * s);
        right = std::max(right, head.x + w + 8 * s + 8 * s);
    }
    if (top < bottom) return nullptr;
    left = std::max(left, 4 * s);
    right = std::min(right, W - 4 * s);
    Ref<CCSprite> b = backing(CGRect(left, bottom, right - left, top - bottom));
    // z must be the order the lines themselves use, or the panel may end up over them.
    if (sheet) sheet->addChild(b, z - 1);
    return b;
}

// Blank lines inside the text are kept: "a\n\nb\n" gives "a", "" and "b", and a lone line feed
// gives one empty line. A carriage return stays at the end of its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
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

// Rows here have two key fields before the text, the hint and then the language; the rescue rows
// have only the language.
std::string hintText(const std::string& hint, const std::string& code) {
    return lookUp("hint_text", {hint, code});
}

Ref<CCSpriteSheet> addSheet(CCNode* parent, int z, bool additive) {
    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithTexture(jvSpriteUtil::allTexture());
    // The blend function belongs to the whole sheet, so additive sprites need a sheet apart from
    // the normal ones.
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

// Overwrites the window's own scale and ends at 1, so a map from addFrame, scaled to 2·s, would
// lose its size if passed here directly.
void growIn(CCNode* window) {
    window->setScaleX(1);
    window->setScaleY(0);
    window->runAction(CCScaleTo::actionWithDuration(0.1f, 1, 1));
}

// Only makes the action. The caller runs it on the window, alone or in a sequence with what
// follows the closing.
Ref<CCFiniteTimeAction> shrinkOut() { return CCScaleTo::actionWithDuration(0.1f, 1, 0); }

void play(int id, float pitch, bool loop) {
    if (id >= 0) JV::sound().play(id, pitch, loop);
}

void stop(int id) {
    if (id >= 0) JV::sound().stop(id);
}

void playBGM(int id) {
    if (id >= 0) JV::sound().playBGM(id);
}

void stopBGM() { JV::sound().stopBGM(); }

Ref<CCSprite> atlasSprite(const CGRect& rect) {
    Ref<CCSprite> s = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), rect);
    s->setScale(2 * JV::screenScale);
    return s;
}

// A null touch gives the origin, which is also a real screen point, so a caller that must tell
// them apart checks the touch first.
CGPoint glLocation(const UITouch* touch) {
    if (!touch) return CGPointZero;
    return CCDirector::sharedDirector()->convertToGL(touch->locationInView());
}

// The pointer is not owning: it is good only while the touch is held elsewhere, such as by the
// set.
UITouch* firstTouch(CCTouchSet* touches) {
    if (!touches || touches->count() == 0) return nullptr;
    return touches->objectAtIndex(0).get();
}

Ref<CCSprite> playerFigure(bool second, CGPoint pos, CGPoint target) {
    Ref<jvCharaPlayer> c = second ? Ref<jvCharaPlayer>(jvCharaPlayer2P::alloc()) : jvCharaPlayer::alloc();
    // The pattern must belong to the class chosen above, so both lines test second.
    c->initWithPosition(pos, second ? jvCharaPlayer2P::loadAnimPattern() : jvCharaPlayer::loadAnimPattern());
    c->setCharaTargetPosition(target);
    return c;
}

// The result tells whether a change began; callers can store it as their flag against a second
// one.
bool changeScene(const Ref<CCScene>& scene) {
    if (!scene) return false;
    CCDirector::sharedDirector()->replaceScene(CCFadeTransition::transitionWithDuration(1, scene));
    return true;
}

Ref<CCScene> Destinations::stageTransition(int stage) { return StageTransitionScene::scene(stage); }
Ref<CCScene> Destinations::field() { return FieldScene::scene(); }
Ref<CCScene> Destinations::hint() { return HintScene::scene(); }

namespace {
Destinations* g_destinations = nullptr;
}  // namespace

// A null pointer means the real scenes, which are made on the first call.
Destinations& destinations() {
    static Destinations real;
    return g_destinations ? *g_destinations : real;
}

// d must outlive its use here; set null again before destroying it.
void setDestinations(Destinations* d) { g_destinations = d; }

Ref<CCScene> sceneWith(const Ref<CCNode>& layer) {
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(layer);
    return scene;
}

}  // namespace screenkit
