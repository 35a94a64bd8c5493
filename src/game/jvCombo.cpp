/*
 * Builds a short line of bitmap glyphs and animates it. Each character goes through a frame lookup
 * into a parent-child chain, with a list beside it that also holds every glyph made. Position,
 * scale and the rise are applied to the first glyph alone and reach the others through the chain,
 * whereas the fades are run glyph by glyph. Building has to come before animating, since the
 * animation works on the head and the list left by the build.
 */
#include "game/jvCombo.h"

#include "actions/CCActions.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

// Digits sit side by side in the block, so '7' is taken at x offset 35. Null for other characters
// makes setText pass over them.
Ref<CCSpriteFrame> jvCombo::getCharacterFromASCII(char ascii, bool isNew) {
    const CGPoint block = isNew ? JV::texComboNew : JV::texCombo;
    CGRect rect;
    if (ascii == 'W')
        rect = jvSpriteUtil::cell(block, 0, 17, kGizagizaWidth, 16);
    else if (ascii == 'C')
        rect = jvSpriteUtil::cell(block, 0, 8, kComboWidth, 8);
    else if (ascii >= '0' && ascii <= '9')
        rect = jvSpriteUtil::cell(block, float(kTextWidth * (ascii - '0')), 0, kTextWidth, 8);
    else
        return nullptr;
    return CCSpriteFrame::frameWithTexture(jvSpriteUtil::allTexture(), rect);
}

void jvCombo::setText(const std::string& string, bool isNew) {
    // The two letters are not counted: "W12C" gives 2. Text of two characters or fewer returns
    // before the old glyphs are touched.
    textCount = int(string.size()) - 2;
    if (textCount <= 0) return;

    CGPoint position;
    ccColor3B colour = ccWHITE;
    bool replacing = bool(sprite);
    if (replacing) {
        position = sprite->position();
        colour = sprite->color();
        if (sprite->parent()) sprite->parent()->removeChild(sprite, true);
    }
    spriteArray = NSMutableArray<Ref<CCSprite>>::alloc();
    sprite = nullptr;

    Ref<CCSprite> previous;
    bool firstDigit = true;
    for (char ch : string) {
        Ref<CCSpriteFrame> frame = getCharacterFromASCII(ch, isNew);
        if (!frame) continue;
        Ref<CCSprite> glyph = CCSprite::spriteWithSpriteFrame(frame);
        if (!sprite) {
            sprite = glyph;
            glyph->setScale(2 * JV::screenScale);
            glyph->setColor(ccWHITE);
        } else {
            glyph->setAnchorPoint(CGPointZero);
            bool isDigit = ch >= '0' && ch <= '9';
            // With "W12C" the run is 5 * 2 + 29 = 39 wide, so the first digit starts at 23 - 19.5
            // = 3.5. Each later glyph sits 5 to the right of the one before it.
            if (isDigit && firstDigit && previous == sprite) {
                // Digits and word centred on the burst.
                float run = float(kTextWidth * textCount + kComboWidth);
                glyph->setPosition(CGPoint(float(kGizagizaWidth) / 2 - run / 2, 5));
            } else {
                glyph->setPosition(CGPoint(float(kTextWidth), 0));
            }
            if (isDigit) firstDigit = false;
            previous->addChild(glyph);
        }
        spriteArray->addObject(glyph);
        previous = glyph;
    }
    if (replacing && sprite) {
        sprite->setPosition(position);
        sprite->setColor(colour);
    }
}

jvCombo* jvCombo::initWithText(const std::string& string, CGPoint position, bool isNew, CCNode* parent, int z,
                               int tag) {
    setText(string, isNew);
    if (!sprite) return this;
    sprite->setPosition(position);
    if (parent) parent->addChild(sprite, z, tag);
    startAnimation(parent);
    return this;
}

void jvCombo::startAnimation(CCNode* parent) {
    if (!sprite) return;
    CCFiniteTimeActionList rest = {CCFadeOut::actionWithDuration(1)};
    if (parent)
        rest.push_back(CCCallFuncND::actionWithTarget(parent, "removeChild", {Ref<NSObject>(sprite), true}));
    sprite->runAction(
        CCSequence::actions(CCMoveBy::actionWithDuration(1, CGPoint(0, 32 * JV::screenScale)), rest));
    // The delay equals the head's one-second rise, so the whole text starts to fade together.
    for (const Ref<CCSprite>& glyph : spriteArray->list()) {
        if (glyph == sprite) continue;
        glyph->runAction(
            CCSequence::actions(CCDelayTime::actionWithDuration(1), {CCFadeOut::actionWithDuration(1)}));
    }
}

void jvCombo::killAllSprite() {
    if (spriteArray) {
        // Goes from tail to head, so each glyph is detached while the list still holds its parent.
        for (int i = spriteArray->count() - 1; i >= 0; --i) {
            Ref<CCSprite> glyph = spriteArray->objectAtIndex(i);
            if (glyph->parent()) glyph->parent()->removeChild(glyph, true);
        }
    }
    spriteArray = nullptr;
    sprite = nullptr;
}
