// The field's private parts that tests arrange or look at, for what state()
// and the const views of FieldScene do not cover: a player to place or make
// vulnerable, counters a test sets up, and the sprites and combo counts a
// test checks. Everything else a test reads goes through those views.
#pragma once

#include "game/FieldScene.h"
#include "game/jvCharaPlayer.h"

struct FieldTestAccess {
    // Set-ups.
    static jvCharaPlayer* player(FieldScene* f, int p) { return f->mikoto[size_t(p)].get(); }
    static int& enemyLeft(FieldScene* f) { return f->enemyLeft; }
    static int& life(FieldScene* f, int p) { return f->life[size_t(p)]; }
    static int& blink(FieldScene* f, int p) { return f->blink[size_t(p)]; }
    static bool& isStartMove(FieldScene* f) { return f->isStartMove; }
    static bool& isGameOver(FieldScene* f) { return f->isGameOver; }
    static Ref<jvFruits>& fruits(FieldScene* f) { return f->fruits; }

    // Looks.
    static const Ref<jvLightningManager>& weapon(FieldScene* f, int p) {
        return f->lightningManager[size_t(p)];
    }
    static const std::vector<int>& enemyKinds(FieldScene* f) { return f->enemyKinds; }
    static int scoreCombo(FieldScene* f, int p) { return f->scoreCombo[size_t(p)]; }
    static int scoreComboHeart(FieldScene* f) { return f->scoreComboHeart; }
    static bool isLifeFull(FieldScene* f) { return f->isLifeFull; }
    static float bubbleFrame(FieldScene* f) { return f->bubbleFrame; }
    static Scene2D::CCSpriteSheet* sheet(FieldScene* f) { return f->allSheet.get(); }
    static Scene2D::CCSpriteSheet* hitSheet(FieldScene* f) { return f->hitSheet.get(); }
    static jvLife* lifeSprite(FieldScene* f, int p) { return f->lifeSprite[size_t(p)].get(); }
    static jvHeartHit* heartHit(FieldScene* f) { return f->heartHit.get(); }
    static jvButtonSprite* pauseButton(FieldScene* f) { return f->pauseButton.get(); }
    static Scene2D::CCSprite* padBase(FieldScene* f) { return f->controlPadBase.get(); }
    static Scene2D::CCSprite* padTarget(FieldScene* f) { return f->controlPadTarget.get(); }
};
