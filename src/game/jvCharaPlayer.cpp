/*
 * Loads the player sprites and sets walking speed from the carried weapon and mode. moveChara
 * counts invincibility down and combines the speed bonuses before the shared movement runs. The
 * two players differ here in their atlas block and in which selectedWeapon slot they read.
 */
#include "game/jvCharaPlayer.h"

#include "game/JV.h"
#include "render/CCSpriteFrame.h"

using namespace Scene2D;

Ref<jvChara::AnimationList> jvCharaPlayer::loadAnimPatternWithOffset(CGPoint offset) {
    Ref<CCTexture2D> texture;
    // Must run first, since it fills in the texture that the dead frame is cut from.
    auto list = jvChara::loadAnimPatternWithOffset(offset, texture, 32);
    auto dead = CCAnimation::animationWithName(
        "dead", 0.2f,
        CCSpriteFrameList(std::vector<Ref<CCSpriteFrame>>{
            CCSpriteFrame::frameWithTexture(texture, CGRectMake(offset.x + 64, offset.y, 32, 32))}));
    // Appended after the four walking directions, which makes it index 4 for setAnimationID.
    list->addObject(CCAnimate::actionWithAnimation(dead, false));
    return list;
}

Ref<jvChara::AnimationList> jvCharaPlayer::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::isUra ? JV::texPonytailRam : JV::texPonytail);
}

Ref<jvChara::AnimationList> jvCharaPlayer2P::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::isUra ? JV::texPonytailRamPink : JV::texPonytailPink);
}

Ref<jvChara::AnimationList> jvCharaPlayerImouto::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texImouto);
}

void jvCharaPlayer::initPlayerValue(int weapon) {
    jvChara::initValue();
    // The factors multiply: 2 with kItemGravity is 3, and 4.5 with isUra as well. Screen scale
    // enters the speed on iPad alone, but the size below on any device.
    float a = JV::isiPad ? kCharaNormalSpeed * JV::screenScale : kCharaNormalSpeed;
    if (weapon == JV::kItemGravity) a *= 1.5f;
    else if (weapon == JV::kItemMono) a *= 1.2f;
    if (JV::isUra) a *= 1.5f;
    charaNormalSpeed = a;
    charaDamagePower = kCharaDamagePower;
    charaDamageGensui = kCharaDamageGensui;
    size = CGSizeMake(16 * JV::screenScale, 16 * JV::screenScale);
    setAnchorPoint(ccp(0.5f, 0.5f));
    kind = 0;
    muteki = 0;
    tackleAccel = 1.0f;
}

void jvCharaPlayer::initValue() { initPlayerValue(JV::selectedWeapon[0]); }

void jvCharaPlayer2P::initValue() { initPlayerValue(JV::selectedWeapon[1]); }

bool jvCharaPlayer::moveChara(float speed) {
    if (muteki > 0) {
        --muteki;
        if (muteki == 0) mutekiEnd();
    }
    // The item bonus is added to the tackle factor, not multiplied by it: 2 and 0.1 give 2.1 times
    // speed.
    return jvChara::moveChara(tackleAccel * speed + JV::playerSpeedPlusPercent * speed, charaDamageGensui);
}

void jvCharaPlayer::setAnimationID(int animID) {
    if (animID < 0 || animID > 4) return;
    runAnimationForever(animID);
}

void jvCharaPlayer::mutekiStart(int frame) {
    muteki = frame;
    setOpacity(128);
}

// Clears the counter as well, so it can also end the invincibility early.
void jvCharaPlayer::mutekiEnd() {
    muteki = 0;
    setOpacity(255);
}

bool jvCharaPlayer::isHitByOtherPlayer(jvChara* other) {
    if (!other) return false;
    float dx = other->position().x - position().x;
    float dy = other->position().y - position().y;
    // Half the summed heights times three: two characters 16 high meet when less than 48 apart.
    // Touching the limit exactly does not count.
    float a = (size.height + other->size.height) / 2 * 3;
    float b = (size.width + other->size.width) / 2 * 3;
    return -b < dx && dx < b && -a < dy && dy < a;
}
