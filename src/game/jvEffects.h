// One-shot effects of the play field, each made by one static call: the flash
// of a hit, the floating score of a hit, the flame over a jealous enemy and the
// stars of the players' meeting. All are cut from "all_texture", drawn at
// scale 2 × screenScale and (except the score) blended additively. The hit,
// score and star remove themselves from their parent when their actions end.
#pragma once

#include <cstdint>

#include "render/CCSprite.h"
#include "render/CCSpriteFrame.h"
#include "runtime/CCNode.h"

class jvHit {
public:
    // "hit": 4 frames 32 × 32 from JV::texHit, 0.03 s each.
    static Ref<Scene2D::CCAnimation> loadAnimPattern();
    // Plays the flash once at pos (random rotation) in parent at z with tag.
    static Ref<Scene2D::CCSprite> makeHitMarkWithPosition(CGPoint pos, Scene2D::CCNode* parent, int z,
                                                          int tag);
    // Hit marks played since the start of the run (the allocation benchmark
    // counts allocations per hit with it).
    static uint64_t marksPlayed() { return played_; }

private:
    static inline uint64_t played_ = 0;
};

class jvBabbleScore {
public:
    // The points of score step 0 to 9 (clamped) rise 16 points in 0.5 s, then fade in 0.5 s.
    static Ref<Scene2D::CCSprite> makeBabbleScoreWithPosition(CGPoint pos, int score, Scene2D::CCNode* parent,
                                                              int z, int tag);
    // The atlas strip showing the points of a score step (already clamped).
    static CGRect rectForStep(int step);
};

class jvFire {
public:
    // "fire": 3 frames 32 × 32 from JV::texFire, 0.05 s each.
    static Ref<Scene2D::CCAnimation> loadAnimPattern();
    // A flame burning forever at pos; the caller adds it and moves it.
    static Ref<Scene2D::CCSprite> makeFireWithPosition(CGPoint pos);
};

class jvStar {
public:
    // A star that flies from pos to a random point within a screen width,
    // turning and fading in and out over one second.
    static Ref<Scene2D::CCSprite> makeStarWithPosition(CGPoint pos, Scene2D::CCNode* parent, int z, int tag);
};
