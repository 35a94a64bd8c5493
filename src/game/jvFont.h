// The game's fixed-width bitmap font: one 8 × 8 glyph of "all_texture" per
// character, drawn at twice its size. The first glyph (the head) is the only
// sprite the owner places and adds to a parent; every further glyph hangs below
// the glyph before it, so moving, hiding or removing the head moves, hides or
// removes the whole text. Only digits, capitals and ! ? . , ' have glyphs;
// everything else draws the blank cell.
#pragma once

#include <string>
#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "foundation/ccTypes.h"
#include "render/CCSprite.h"
#include "render/CCSpriteFrame.h"

class jvFont : public NSObject {
public:
    static Ref<jvFont> alloc() { return makeRef<jvFont>(); }
    static Ref<jvFont> fontWithText(const std::string& string_);

    jvFont() = default;
    ~jvFont() override;

    // Empty glyph list and no head, then setText(string_, false).
    jvFont* initWithText(const std::string& string_);

    // setText(string_, true).
    void setText(const std::string& string_);
    // Rebuilds every glyph. With removeSelf the old glyphs leave the tree and the
    // new head takes the old head's (rounded) place and colour; either way the
    // new head has no parent: the caller adds `sprite` again.
    void setText(const std::string& string_, bool removeSelf);
    // Swaps the glyph images in place; creates sprites only when the text grows
    // (then it is setText(string_, true)).
    void changeText(const std::string& string_);

    // Head placed so that the text is centred on, or right-aligned at, the
    // point; glyph centres are snapped to even coordinates.
    void setCentering(CGPoint center);
    void setRighting(CGPoint right);

    CGSize getSize() const;
    bool isHitByPosition(CGPoint pos) const;

    // The characters of the font's cells in order (8 a row from JV::texFont),
    // and the blank cell everything else draws.
    static constexpr const char* kGlyphOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?.,'";
    static constexpr int kBlankCell = 41;

    // True for the characters that have a glyph (the rest draw the blank cell).
    static bool hasGlyph(char ascii);
    static CGRect getCharacterFromASCIIRect(char ascii);
    static Ref<Scene2D::CCSpriteFrame> getCharacterFromASCII(char ascii);

    void setColor(Scene2D::ccColor3B color);
    // Every glyph leaves the tree; the font is then empty.
    void killAllSprite();

    int textCount() const { return textCount_; }
    const Ref<Scene2D::CCSprite>& sprite() const { return sprite_; }
    const NSMutableArray<Ref<Scene2D::CCSprite>>& spriteArray() const { return *spriteArray_; }
    // The characters the glyphs currently show.
    const std::string& text() const { return shown_; }

    // ---- fonts on screen, for tools and tests ----
    struct ScreenText {
        std::string text;
        float x = 0, y = 0;  // the head glyph's centre, world coordinates
    };
    // Every live font whose head is in a running scene and visible up through
    // its ancestors, in creation order. Texts drawn from online answers
    // (glyphs made under NS::SideObjects) are not the game's and are listed
    // apart, by sideTexts().
    static std::vector<ScreenText> visibleTexts();
    static std::vector<ScreenText> sideTexts();
    // The live fonts, in creation order.
    static const std::vector<jvFont*>& liveFonts();

private:
    static std::vector<ScreenText> shownTexts(bool side);
    // Takes the glyph out of the tree for good.
    static void dropGlyph(Scene2D::CCSprite* glyph);

    int textCount_ = 0;
    Ref<NSMutableArray<Ref<Scene2D::CCSprite>>> spriteArray_ =
        NSMutableArray<Ref<Scene2D::CCSprite>>::alloc();
    Ref<Scene2D::CCSprite> sprite_;
    std::string shown_;
    bool registered_ = false;
};
