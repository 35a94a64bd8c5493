#include "game/jvCharaEnemyRobo.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"

using namespace Scene2D;

Ref<jvChara::AnimationList> jvCharaEnemyRobo::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texRobo, 32);
}

void jvCharaEnemyRobo::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(0.7f, 3);
    setBody(JV::Robo, CGSize(24 * s, 24 * s), CGPoint(0.5f, 0.4f), 50, 0.3f);
    tiratira = 0;
    dashTime = 0;
}

bool jvCharaEnemyRobo::isInSightOfPosition(CGPoint targetPos) {
    // Signed on purpose: the band is one-sided, so a robot facing right also
    // sees a player far below it.
    float dx = targetPos.x - position().x;
    float dy = targetPos.y - position().y;
    switch (action_kind) {
        case JV::kActionGoFront:
            return dy < 0 && dx < size.width;
        case JV::kActionGoBack:
            return dy > 0 && dx < size.width;
        case JV::kActionGoLeft:
            return dx < 0 && dy < size.width;
        case JV::kActionGoRight:
            return dx > 0 && dy < size.width;
        default:
            return false;
    }
}

bool jvCharaEnemyRobo::moveChara(float speed, float gensui) {
    if (isDead) return false;
    float m = 1;
    if (dashTime != 0) {
        --dashTime;
        m = kDashMultiplier;
    } else {
        // In two-player play the second player is looked at last and can undo
        // what the first one counted. A player who is out is not looked at:
        // the robot would otherwise stare at where she vanished.
        const int players = JV::is2P ? 2 : 1;
        for (int i = 0; i < players; ++i) {
            jvCharaPlayer* p = JV::player[size_t(i)].get();
            if (!p || p->isDead) continue;
            if (isInSightOfPosition(p->position())) {
                if (++tiratira > kSightFrames) {
                    dashTime = kDashTime;
                    tiratira = 0;
                }
            } else {
                dashTime = 0;
                tiratira = 0;
            }
        }
    }
    // A dash ignores the field's speed argument.
    CGPoint v = m != 1 ? ccpMult(accel, m) : ccpMult(accel, speed);
    setPosition(ccpAdd(position(), ccpMult(v, JV::kDelta())));
    bool slammed = knockBackStep(gensui);
    bounceOffEdges();
    reorderByPosition();
    return slammed;
}
