/*
 * Draws a text as a chain of sprites, each glyph a child of the one before, and keeps a list of
 * live fonts from which the texts on screen can be read. setText builds a new chain whose head the
 * caller must add to a parent; changeText retextures the glyphs in place and falls back to setText
 * when the text grows. Placement and size are computed from textCount_, so the text has to be set
 * before it is centred or right-aligned. sprite_ stays set after its glyph has left the tree,
 * because the next rebuild reads place and colour from it.
 */
#include "game/jvFont.h"

#include <algorithm>
#include <cmath>

#include "game/JV.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;

namespace {
// Plain pointers that own nothing: initWithText enters a font and the destructor takes it out. The
// vector itself is not destroyed, so a font released late in program exit still finds it.
std::vector<jvFont*>& registry() {
    static auto* fonts = new std::vector<jvFont*>();
    return *fonts;
}

constexpr int kBlankCell = 41;

// Digits take cells 0 to 9, capitals 10 to 35 and punctuation 36 to 40, the order of kGlyphOrder.
// Lower case falls through to the blank cell.
int cellOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    switch (c) {
        case '!':
            return 36;
        case '?':
            return 37;
        case '.':
            return 38;
        case ',':
            return 39;
        case '\'':
            return 40;
        default:
            return kBlankCell;
    }
}

bool visibleUpwards(const CCNode* n) {
    for (; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}
}  // namespace

bool jvFont::hasGlyph(char ascii) { return cellOf(ascii) != kBlankCell; }

Ref<jvFont> jvFont::fontWithText(const std::string& string_) {
    Ref<jvFont> f = alloc();
    f->initWithText(string_);
    return f;
}

jvFont::~jvFont() {
    if (!registered_) return;
    auto& r = registry();
    // std::remove keeps the remaining fonts in their order, which liveFonts relies on.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

jvFont* jvFont::initWithText(const std::string& string_) {
    spriteArray_ = NSMutableArray<Ref<CCSprite>>::alloc();
    sprite_ = nullptr;
    // A repeated initWithText must not enter the font twice, or its text would be listed twice.
    if (!registered_) {
        registry().push_back(this);
        registered_ = true;
    }
    setText(string_, false);
    return this;
}

void jvFont::setText(const std::string& string_) { setText(string_, true); }

void jvFont::dropGlyph(CCSprite* glyph) {
    // The tree may hold the last other reference, so this one keeps the glyph alive until setScale
    // is done.
    Ref<CCSprite> keep(glyph);
    if (glyph->parent()) glyph->removeFromParentAndCleanup(true);
    glyph->setScale(0);
}

void jvFont::setText(const std::string& string_, bool removeSelf) {
    textCount_ = static_cast<int>(string_.size());
    // An empty text leaves the glyphs already shown where they are.
    if (string_.empty()) return;

    const float s = JV::screenScale;
    ccColor3B color = ccWHITE;
    CGPoint start = CGPointZero;
    if (sprite_ && removeSelf) {
        color = sprite_->color();
        CGPoint old = sprite_->position();
        // Rounding also sheds the 0.1 that placeHead may have added: a head at y 100.1 restarts at
        // 100.
        start = CGPoint(std::nearbyint(old.x), std::nearbyint(old.y));
        dropGlyph(sprite_.get());
        for (const Ref<CCSprite>& g : spriteArray_->list()) dropGlyph(g.get());
    }
    // Without removeSelf the old glyphs stay in the tree as they are, but they are
    // no longer this font's: the list holds only the new text's glyphs.
    spriteArray_->removeAllObjects();

    CCSprite* previous = nullptr;
    for (char c : string_) {
        Ref<CCSprite> glyph = CCSprite::spriteWithSpriteFrame(getCharacterFromASCII(c));
        if (JV::isiPad) glyph->setAnchorPoint(CGPoint(0.501f, 0.499f));
        if (!previous) {
            // Only the head is scaled and the others inherit it through the chain, so a step of 8
            // units becomes 8 × 2s = 16s in the head's parent. The placement code counts on that
            // advance.
            glyph->setScale(2 * s);
            glyph->setPosition(start);
            sprite_ = glyph;
        } else {
            // In the parent's unscaled 8 × 8 frame: one cell to the right.
            glyph->setPosition(CGPoint(12, 4));
            previous->addChild(glyph);
        }
        glyph->setColor(color);
        spriteArray_->addObject(glyph);
        previous = glyph.get();
    }
    shown_ = string_;
}

void jvFont::changeText(const std::string& string_) {
    const int n = static_cast<int>(string_.size());
    // Shrinking takes glyphs off the tail, so the head keeps its parent: "100" to "99" drops the
    // third glyph and retextures two. Going back to "100" needs 3 glyphs against 2 and rebuilds.
    while (n < textCount_ && spriteArray_->count() > 0) {
        Ref<CCSprite> last = spriteArray_->lastObject();
        dropGlyph(last.get());
        spriteArray_->removeLastObject();
        --textCount_;
    }
    textCount_ = std::min(textCount_, std::max(n, 0));
    if (n > textCount_) {
        setText(string_, true);
        return;
    }
    const int shown = std::min(textCount_, spriteArray_->count());
    for (int i = 0; i < shown; ++i)
        spriteArray_->objectAtIndex(i)->setTextureRect(getCharacterFromASCIIRect(string_[size_t(i)]));
    shown_ = string_.substr(0, size_t(shown));
}

namespace {
// Glyph centres land on even coordinates; a snapped head also moves up 0.1.
void placeHead(CCSprite* head, float x, float y) {
    head->setPosition(CGPoint(x, y));
    // At scale 1 the step c is 2: x 129.5 gives b = 129, which is odd, so the head goes to 130. A
    // scale below 0.5 makes c zero, and the test for it prevents a division by zero.
    int b = static_cast<int>(x);
    int c = static_cast<int>(2 * JV::screenScale);
    if (c != 0 && b % c != 0) head->setPosition(CGPoint(float(b - b % c + c), y + 0.1f));
}
}  // namespace

void jvFont::setCentering(CGPoint center) {
    if (!sprite_) return;
    const float s = JV::screenScale;
    // Head and last glyph centres lie 16s(n - 1) apart, and half of that goes to the left: 5
    // characters centred on 160 at scale 1 put the head at 128.
    placeHead(sprite_.get(), center.x - 8 * s * float(textCount_ - 1), std::trunc(center.y));
}

void jvFont::setRighting(CGPoint right) {
    if (!sprite_) return;
    const float s = JV::screenScale;
    placeHead(sprite_.get(), right.x - 16 * s * float(textCount_ - 1) - 8, std::trunc(right.y));
}

CGSize jvFont::getSize() const {
    const float s = JV::screenScale;
    return CGSize(16 * s * float(textCount_ - 1), 16 * s);
}

bool jvFont::isHitByPosition(CGPoint pos) const {
    if (!sprite_) return false;
    // The head's position is relative to its parent, so pos must be given in that same space.
    CGPoint h = sprite_->position();
    CGSize size = getSize();
    return h.x - 8 <= pos.x && pos.x <= h.x + size.width - 8 && h.y - 16 <= pos.y &&
           pos.y <= h.y + size.height;
}

CGRect jvFont::getCharacterFromASCIIRect(char ascii) {
    // Eight cells a row: 'A' is cell 10, so column 2 of row 1, at offset (16, 8) from texFont.
    int i = cellOf(ascii);
    return CGRect(JV::texFont.x + 8 * float(i % 8), JV::texFont.y + 8 * float(i / 8), 8, 8);
}

Ref<CCSpriteFrame> jvFont::getCharacterFromASCII(char ascii) {
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("all_texture");
    return CCSpriteFrame::frameWithTexture(tex, getCharacterFromASCIIRect(ascii), CGPointZero);
}

void jvFont::setColor(ccColor3B color) {
    for (const Ref<CCSprite>& g : spriteArray_->list()) g->setColor(color);
}

void jvFont::killAllSprite() {
    for (const Ref<CCSprite>& g : spriteArray_->list()) dropGlyph(g.get());
    // sprite_ is left set, so a later setText still starts at the old head's place and colour.
    spriteArray_->removeAllObjects();
    textCount_ = 0;
    shown_.clear();
}

const std::vector<jvFont*>& jvFont::liveFonts() { return registry(); }

std::vector<jvFont::ScreenText> jvFont::visibleTexts() { return shownTexts(false); }
std::vector<jvFont::ScreenText> jvFont::sideTexts() { return shownTexts(true); }

std::vector<jvFont::ScreenText> jvFont::shownTexts(bool side) {
    std::vector<ScreenText> out;
    for (jvFont* f : registry()) {
        CCSprite* head = f->sprite_.get();
        // An emptied font still has a head in sprite_, so the list must confirm that this head
        // belongs to the current text.
        if (!head || f->spriteArray_->count() == 0 || f->spriteArray_->objectAtIndex(0).get() != head)
            continue;
        if (head->side() != side) continue;
        if (!head->isRunning() || !visibleUpwards(head)) continue;
        CGPoint p = head->position();
        if (CCNode* parent = head->parent()) p = parent->convertToWorldSpace(p);
        out.push_back({f->shown_, p.x, p.y});
    }
    return out;
}
