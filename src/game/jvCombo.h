// The combo text that rises over a player after a shot of ten hits or more:
// "W" + digits + "C" drawn as a burst, the hit count and the word "COMBO".
// The glyphs form a chain (each a child of the one before it), so the first
// glyph, `sprite`, carries the whole text.
#pragma once

#include <string>

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "render/CCSprite.h"
#include "render/CCSpriteFrame.h"
#include "runtime/CCNode.h"

class jvCombo : public NSObject {
public:
    static constexpr int kTextWidth = 5;       // digit width
    static constexpr int kComboWidth = 29;     // width of the word glyph
    static constexpr int kGizagizaWidth = 46;  // width of the burst glyph

    static Ref<jvCombo> alloc() { return makeRef<jvCombo>(); }

    // Builds the text, places it at position in parent at z with tag and lets it rise and fade.
    jvCombo* initWithText(const std::string& string, CGPoint position, bool isNew, Scene2D::CCNode* parent,
                          int z, int tag);
    // Builds the glyph chain; a text shown before is replaced in place.
    void setText(const std::string& string, bool isNew);
    void startAnimation(Scene2D::CCNode* parent);
    void killAllSprite();
    // The frame of one glyph ('W', 'C' or a digit), or null.
    Ref<Scene2D::CCSpriteFrame> getCharacterFromASCII(char ascii, bool isNew);

    int textCount = 0;  // number of digits
    Ref<NSMutableArray<Ref<Scene2D::CCSprite>>> spriteArray;
    Ref<Scene2D::CCSprite> sprite;
};
