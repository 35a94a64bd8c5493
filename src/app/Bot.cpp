#include "app/Bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/Driver.h"
#include "foundation/ccFastCast.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyShield.h"
#include "game/jvCharaEnemyTibiDeku.h"
#include "game/jvCharaPlayer.h"
#include "game/jvFruits.h"
#include "game/jvLightningManager.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"

using namespace Scene2D;

namespace app {

namespace {

// A person looks at a new screen before tapping it.
constexpr int kLookFrames = 20;
// Where the heroine stands behind an enemy before a shot: inside the range of
// a full-strength knock-back (64) and outside the reach of its touch.
constexpr float kStandOff = 44;
// A knock-back must carry this much farther than the edge to count on it.
constexpr float kTravelMargin = 1.15f;
// Frames ahead in which a touching enemy is seen coming.
constexpr int kDangerFrames = 10;

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

float screenW() { return JV::screenSize.width; }
float screenH() { return JV::screenSize.height; }

CGPoint clampToScreen(CGPoint p, float margin) {
    return CGPoint(std::clamp(p.x, margin, screenW() - margin), std::clamp(p.y, margin, screenH() - margin));
}

CGPoint unit(CGPoint v) {
    float l = ccpLength(v);
    return l > 1e-4f ? ccpMult(v, 1 / l) : CGPoint(0, 0);
}

// Rotates v counter-clockwise by deg degrees.
CGPoint rotated(CGPoint v, float deg) {
    float r = deg * float(M_PI) / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return CGPoint(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The middle of a text's hit box: glyphs are 16 points apart and the box of a
// text of n glyphs runs from 8 points left of the head's centre over n - 1 glyphs.
CGPoint textMiddle(const jvFont::ScreenText& t) {
    float n = float(std::max<size_t>(t.text.size(), 1));
    return CGPoint(t.x + 8 * n - 16 + 4, t.y);
}

// The item kinds in the order the bot prefers them.
constexpr std::array<int, 10> kItemPreference = {
    JV::kItemLife, JV::kItemCharger, JV::kItemSpeed, JV::kItemVoltage, JV::kItemPower,
    JV::kItemMono, JV::kItemTrident, JV::kItemTwin,  JV::kItemTackle,  JV::kItemGravity};

bool playerIsOut(const FieldScene* field, int p) {
    const jvCharaPlayer* m = field->playerChara(p);
    return field->state().player[size_t(p)].lives < 1 || !m || m->isDead;
}

}  // namespace

std::string shownSceneName() {
    CCDirector* d = CCDirector::sharedDirector();
    CCScene* running = d->runningScene().get();
    if (!running) return "";
    CCNode* shown = running;
    if (!running->isTransition() && running->children() && running->children()->count() > 0)
        shown = running->children()->objectAtIndex(0).get();
    return className(shown, typeid(*shown));
}

Bot::Bot() : Bot(Settings{}) {}
Bot::Bot(Settings settings) : settings_(std::move(settings)) {}
Bot::~Bot() = default;

float Bot::knockBackTravel(float strength, float gensui) {
    const float k = JV::kDelta();
    float v = strength, travel = 0;
    // As the character's step: move, decay, stop below one point a frame.
    for (int i = 0; i < 400 && v >= 1; ++i) {
        travel += v * k;
        v *= gensui;
    }
    return travel;
}

float Bot::edgeDistance(CGPoint p, CGPoint u) {
    float t = std::numeric_limits<float>::infinity();
    if (u.x > 1e-6f) t = std::min(t, (screenW() - p.x) / u.x);
    if (u.x < -1e-6f) t = std::min(t, -p.x / u.x);
    if (u.y > 1e-6f) t = std::min(t, (screenH() - p.y) / u.y);
    if (u.y < -1e-6f) t = std::min(t, -p.y / u.y);
    return std::max(t, 0.0f);
}

// ---- finger --------------------------------------------------------------------

void Bot::down(CGPoint p, int i) {
    Finger& f = fingers_[size_t(i)];
    p = clampToScreen(p, 2);
    out_.push_back({frame_, InputEvent::Kind::Down, i, p.x, p.y});
    f.held = true;
    f.at = p;
    f.heldSince = frame_;
}

void Bot::move(CGPoint p, int i) {
    Finger& f = fingers_[size_t(i)];
    p = clampToScreen(p, 2);
    if (!f.held || ccpDistance(p, f.at) < 0.25f) return;
    out_.push_back({frame_, InputEvent::Kind::Move, i, p.x, p.y});
    f.at = p;
}

void Bot::up(CGPoint p, int i) {
    Finger& f = fingers_[size_t(i)];
    p = clampToScreen(p, 2);
    if (!f.held) return;
    out_.push_back({frame_, InputEvent::Kind::Up, i, p.x, p.y});
    f.held = false;
    f.at = p;
}

void Bot::release(int i) {
    if (fingers_[size_t(i)].held) up(fingers_[size_t(i)].at, i);
}

void Bot::release() {
    release(0);
    release(1);
}

void Bot::tap(CGPoint p) {
    release();
    down(p);
    fingers_[0].pendingUp = fingers_[0].at;
    lastTap_ = frame_;
    ++tapsOnScreen_;
}

bool Bot::twoPlayers() const {
    return settings_.mode == "story2p" || settings_.mode == "survival2p" || settings_.mode == "versus";
}

std::optional<jvFont::ScreenText> Bot::findText(const std::string& text) const {
    for (const auto& t : texts_)
        if (trim(t.text) == text) return t;
    return std::nullopt;
}

bool Bot::hasText(const std::string& text) const { return findText(text).has_value(); }

bool Bot::tapText(const std::string& text, uint64_t since, int wait, int every) {
    auto t = findText(text);
    if (!t) return false;
    if (frame_ < since + uint64_t(wait)) return true;
    if (tapsOnScreen_ > 0 && frame_ < lastTap_ + uint64_t(every)) return true;
    tap(textMiddle(*t));
    activity_ = "tap \"" + text + "\"";
    return true;
}

bool Bot::onPauseButton(CGPoint p) const {
    // The pause button's box is 40 points square; keep a few points off it.
    CGPoint b(screenW() * 0.5f - 16, screenH() - 16 - JV::safeTop);
    return std::fabs(p.x - b.x) <= 26 && std::fabs(p.y - b.y) <= 26;
}

CGPoint Bot::safePoint(CGPoint p) const {
    p = clampToScreen(p, 4);
    if (onPauseButton(p)) p.y = screenH() - 16 - JV::safeTop - 28;
    return p;
}

// ---- the frame -------------------------------------------------------------------

std::vector<InputEvent> Bot::eventsFor(uint64_t frame) {
    frame_ = frame;
    out_.clear();
    bool lifted = false;
    for (int i = 0; i < 2; ++i) {
        Finger& f = fingers_[size_t(i)];
        if (!f.pendingUp) continue;
        if (f.held) up(*f.pendingUp, i);
        f.pendingUp.reset();
        lifted = true;
    }
    if (lifted) return out_;
    if (JV::screenSize.width <= 0) return out_;
    texts_ = jvFont::visibleTexts();
    onScreen(shownSceneName());
    return out_;
}

void Bot::onScreen(const std::string& scene) {
    if (scene != scene_) {
        scene_ = scene;
        sceneSince_ = frame_;
        tapsOnScreen_ = 0;
        release();
        if (scene != "FieldScene")
            for (auto& f : fingers_) f.target = nullptr;
    }
    FieldScene* field = FieldScene::current();
    if (scene == "FieldScene" && field) {
        fieldFrame(field);
        return;
    }
    menus(scene);
}

void Bot::menus(const std::string& scene) {
    const float W = screenW(), H = screenH();
    auto tapAnywhere = [&](int wait, int every) {
        if (frame_ < sceneSince_ + uint64_t(wait)) return;
        if (tapsOnScreen_ > 0 && frame_ < lastTap_ + uint64_t(every)) return;
        tap(CGPoint(W / 2, H / 3));
        activity_ = "tap " + scene;
    };
    if (scene == "TitleScene") {
        // One tap; a quick series of taps would switch the title into its other mode.
        tapText("TAP TO START", sceneSince_, kLookFrames, 90);
    } else if (scene == "SelectScene") {
        const std::string& m = settings_.mode;
        const bool story = m == "story" || m == "story2p";
        std::string entry = story ? "STORY MODE" : m == "versus" ? "VERSUS MODE" : "SURVIVAL MODE";
        // A story run that ended early goes on from its stage.
        if (story)
            for (const auto& t : texts_) {
                std::string s = trim(t.text);
                if (s.rfind("CONTINUE ", 0) == 0 && s.size() > 9) entry = s;
            }
        // The two-player modes need the menu's two-player switch (tablet layout only).
        if (twoPlayers() ? hasText("ENABLE 2P MODE") : hasText("TO 1P MODE"))
            entry = twoPlayers() ? "ENABLE 2P MODE" : "TO 1P MODE";
        // The first tap highlights the entry, the second starts it.
        tapText(entry, sceneSince_, kLookFrames, 12);
    } else if (scene == "StageTransitionScene" || scene == "StageClearScene" || scene == "RescueScene" ||
               scene == "TotalResultScene" || scene == "HintScene") {
        tapAnywhere(30, 45);
    } else if (scene == "DifficultyScene" || scene == "OptionScene" || scene == "ScoreBoardScene" ||
               scene == "AchievementsLayer") {
        // Not where the bot means to be: back out with the exit button.
        if (frame_ >= sceneSince_ + kLookFrames && (tapsOnScreen_ == 0 || frame_ >= lastTap_ + 45)) {
            tap(CGPoint(16, H - 16 - JV::safeTop));
            activity_ = "exit " + scene;
        }
    }
    // Transitions and the new-weapon award take no touches.
}

// ---- the play field ------------------------------------------------------------------

void Bot::fieldFrame(const FieldScene* field) {
    const FieldScene::State st = field->state();
    if (st.isPause) {
        if (!pausedSince_) {
            pausedSince_ = frame_;
            tapsOnScreen_ = 0;
        }
        release();
        overlay();
        return;
    }
    pausedSince_.reset();
    if (st.introTimer > 0) {
        release();
        activity_ = "wait intro";
        return;
    }
    auto out = [&](int p) { return playerIsOut(field, p); };
    bool decided = out(0);
    if (st.players == 2) decided = JV::isVersusMode ? out(0) || out(1) : out(0) && out(1);
    if (!st.isStartMove && (st.isGameOver || decided)) {
        // The first touch after a game over (or a versus result) decides how the run goes on.
        release();
        if (frame_ >= nextFieldTap_) {
            tap(CGPoint(screenW() / 2, screenH() / 3));
            nextFieldTap_ = frame_ + 30;
            activity_ = "tap after game over";
        }
        return;
    }
    if (st.enemyLeft <= 0 && !JV::isVersusMode) {
        release();
        activity_ = "stage cleared";
        return;
    }
    if (st.players < 2) {
        play(field, 0);
        return;
    }
    if (fixFingers(field)) return;
    std::string both;
    for (int i = 0; i < 2; ++i) {
        if (out(i)) {
            release(i);  // every touch would steer the other player
            continue;
        }
        play(field, i);
        both += (i ? " | " : "") + activity_;
    }
    activity_ = both;
}

bool Bot::fixFingers(const FieldScene* field) {
    // The field gives a finger to the player it was put down for (see down);
    // one that steers the other player all the same is lifted and put down again.
    if (playerIsOut(field, 0) || playerIsOut(field, 1)) return false;
    for (int i = 0; i < 2; ++i) {
        const int o = 1 - i;
        if (fingers_[size_t(i)].held && field->state().player[size_t(o)].finger == i) {
            release();
            activity_ = "lift a crossed finger";
            return true;
        }
    }
    return false;
}

void Bot::overlay() {
    // The windows open with a short grow; tap once they stand.
    const uint64_t since = pausedSince_.value_or(frame_);
    const int wait = 12, every = 10;
    if (hasText("WATCH VIDEO TO")) {
        tapText(settings_.acceptContinue ? "WATCH" : "END", since, wait, every);
        return;
    }
    if (hasText("WHITCH ONE")) {
        const float H = screenH();
        std::vector<std::pair<int, jvFont::ScreenText>> offered;
        for (const auto& t : texts_) {
            if (std::fabs(t.y - (H / 2 - 80)) > 4) continue;
            for (int k = 1; k <= 10; ++k)
                if (trim(t.text) == jvItem::itemNames[size_t(k - 1)]) offered.push_back({k, t});
        }
        for (int k : kItemPreference)
            for (const auto& [kind, t] : offered)
                if (kind == k) {
                    tapText(trim(t.text), since, wait, every);
                    return;
                }
        return;
    }
    if (hasText("CANCEL")) {
        tapText("CANCEL", since, wait, every);
        return;
    }
    tapText("RESUME GAME", since, wait, every);
}

void Bot::gatherFoes(const FieldScene* field, int i) {
    foes_.clear();
    const float k = JV::kDelta();
    for (const auto& e : field->enemies()) {
        if (!e || e->isDead || !e->parent()) continue;
        Foe f;
        f.enemy = e.get();
        f.pos = e->position();
        f.vel = ccpMult(e->accel, k);
        if (e->isDamage) f.vel = ccpAdd(f.vel, ccpMult(e->damage_accel, k));
        f.size = e->size;
        f.power = e->charaDamagePower;
        f.gensui = e->charaDamageGensui;
        // The field holds hundreds of enemies on late stages: tell the kinds by
        // the cached cast, not a walk of the class tree for each.
        const auto* ball = Scene2D::fastCast<const jvCharaEnemyBall>(e.get());
        f.hittable = !e->isDamage && !ball;
        if (auto* t = Scene2D::fastCast<const jvCharaEnemyTibiDeku>(e.get()); t && t->muteki > 1)
            f.hittable = false;
        if (auto* b = ball; b && JV::isVersusMode) {
            // A ball takes the colour of the bolt that hits it and then hurts only the other player.
            f.ball = true;
            f.harmful = b->playerNum != i;
            f.hittable = b->playerNum != i && b->introTime <= 0;
        }
        foes_.push_back(f);
    }
}

float Bot::weaponStrength(const FieldScene* field, int i) const {
    const jvLightningManager* w = field->weapon(i);
    const float plus = 1 + JV::playerLightningPowerPlusPercent;
    switch (w ? w->kind : JV::kItemMono) {
        case JV::kItemPower:
        case JV::kItemTackle:
            return 2.0f * plus;
        case JV::kItemGravity: {
            float e = w->lightningBall ? w->lightningBall->energy : 2;
            return std::min(0.25f * e, 2.5f) + 0.7f * JV::playerLightningPowerPlusPercent;
        }
        default:
            return 1.1f * plus;
    }
}

CGPoint Bot::standingSpot(const Foe& f, CGPoint player) const {
    // Stand on the far side of the enemy from an edge the knock-back reaches,
    // choosing the spot nearest to the heroine.
    static const std::array<CGPoint, 8> dirs = {CGPoint(1, 0),
                                                CGPoint(-1, 0),
                                                CGPoint(0, 1),
                                                CGPoint(0, -1),
                                                CGPoint(0.7071f, 0.7071f),
                                                CGPoint(-0.7071f, 0.7071f),
                                                CGPoint(0.7071f, -0.7071f),
                                                CGPoint(-0.7071f, -0.7071f)};
    const float travel = knockBackTravel(f.power * 1.1f, f.gensui);
    CGPoint best = player;
    float bestCost = std::numeric_limits<float>::infinity();
    auto consider = [&](CGPoint u) {
        CGPoint q = ccpSub(f.pos, ccpMult(u, kStandOff));
        if (q.x < 12 || q.x > screenW() - 12 || q.y < 12 || q.y > screenH() - 12 || onPauseButton(q)) return;
        float edge = edgeDistance(f.pos, u);
        float cost = ccpDistance(q, player);
        if (travel < edge * kTravelMargin + 2) cost += 1000 + edge;  // only as a last resort
        if (cost < bestCost) {
            bestCost = cost;
            best = q;
        }
    };
    for (CGPoint u : dirs) consider(u);
    CGPoint toward = unit(ccpSub(f.pos, player));
    if (toward.x != 0 || toward.y != 0) consider(toward);
    return best;
}

std::optional<CGPoint> Bot::shot(const FieldScene* field, int i) const {
    const jvCharaPlayer* me = field->playerChara(i);
    const jvLightningManager* w = field->weapon(i);
    const CGPoint P = me->position();
    const int kind = w->kind;
    const bool ring = kind == JV::kItemGravity || kind == JV::kItemTackle;
    const float reach = ring ? (kind == JV::kItemGravity ? 150.0f : 60.0f) : 380.0f;
    const float strength = weaponStrength(field, i);

    std::optional<CGPoint> best;
    float bestScore = -1;
    for (const Foe& f : foes_) {
        if (!f.hittable) continue;
        CGPoint e = ccpAdd(f.pos, f.vel);  // it steps once more before the test
        float d = ccpDistance(e, P);
        if (d < 1 || d > reach) continue;
        CGPoint u = ccpMult(ccpSub(e, P), 1 / d);
        float scale = f.power * strength * std::min(1.0f, 64 / d);
        if (auto* s = Scene2D::fastCast<const jvCharaEnemyShield>(f.enemy)) {
            // A shield facing the heroine blocks most of the blow.
            CGPoint walk = unit(s->accel);
            if (ccpDot(ccpMult(u, -1), walk) > 0.5f) scale *= 0.15f;
        }
        float edge = edgeDistance(e, u);
        if (!f.ball && knockBackTravel(scale, f.gensui) < edge * kTravelMargin + 2) continue;
        // Nearer is surer; several in one line are better still.
        float score = 1000 - d;
        if (!ring)
            for (const Foe& g : foes_) {
                if (&g == &f || !g.hittable) continue;
                CGPoint dg = ccpSub(g.pos, P);
                float along = ccpDot(dg, u);
                float across = std::fabs(dg.x * u.y - dg.y * u.x);
                if (along > 0 && along < 400 && across < g.size.width * 2) score += 200;
            }
        if (score > bestScore) {
            bestScore = score;
            CGPoint aimDir = u;
            // The twin bolt's branches leave 30 degrees either side of the aim.
            if (kind == JV::kItemTwin) aimDir = rotated(u, 30);
            best = ccpAdd(P, ccpMult(aimDir, std::max(d, 48.0f)));
        }
    }
    return best;
}

std::optional<CGPoint> Bot::dodge(const FieldScene* field, int i) const {
    const jvCharaPlayer* me = field->playerChara(i);
    if (me->muteki > kDangerFrames + 2) return std::nullopt;
    const jvLightningManager* w = field->weapon(i);
    const float k = JV::kDelta();
    const float factor =
        (w->lightningBall->isDead ? 1.2f : 0.8f) * (me->tackleAccel + JV::playerSpeedPlusPercent);
    const CGPoint P = me->position();
    const CGPoint vP = ccpMult(me->accel, k * factor);
    const jvChara* worst = nullptr;
    int soonest = kDangerFrames + 1;
    CGPoint worstVel;
    for (const Foe& f : foes_) {
        if (!f.harmful) continue;
        float a = (f.size.width + me->size.width) / 2 + 6;
        float b = (f.size.height + me->size.height) / 2 + 6;
        for (int t = 0; t <= kDangerFrames && t < soonest; ++t) {
            CGPoint e = ccpAdd(f.pos, ccpMult(f.vel, float(t)));
            CGPoint p = ccpAdd(P, ccpMult(vP, float(t)));
            if (std::fabs(e.x - p.x) < a && std::fabs(e.y - p.y) < b) {
                soonest = t;
                worst = f.enemy;
                worstVel = f.vel;
                break;
            }
        }
    }
    if (!worst) return std::nullopt;
    // Step aside across the enemy's path, to the side away from it; straight
    // away from it when it stands still.
    CGPoint away = unit(ccpSub(P, worst->position()));
    CGPoint v = unit(worstVel);
    CGPoint side = (v.x == 0 && v.y == 0) ? away : CGPoint(-v.y, v.x);
    if (ccpDot(side, away) < 0) side = ccpMult(side, -1);
    CGPoint dir = unit(ccpAdd(side, ccpMult(away, 0.5f)));
    CGPoint to = ccpAdd(P, ccpMult(dir, 80));
    CGPoint clamped = clampToScreen(to, 12);
    if (ccpDistance(clamped, to) > 30) {
        // Against an edge: slip the other way round.
        dir = unit(ccpAdd(ccpMult(side, -1), ccpMult(away, 0.5f)));
        clamped = clampToScreen(ccpAdd(P, ccpMult(dir, 80)), 12);
    }
    return safePoint(clamped);
}

void Bot::play(const FieldScene* field, int i) {
    const jvCharaPlayer* me = field->playerChara(i);
    const jvLightningManager* w = field->weapon(i);
    if (!me || !w) return;
    Finger& finger = fingers_[size_t(i)];
    gatherFoes(field, i);
    const CGPoint P = me->position();
    const bool boltAlive = !w->lightning->isDead;
    const auto danger = dodge(field, i);

    if (boltAlive) {
        // A touch now would turn the running bolt; only an enemy in the way is worth that.
        if (danger) {
            if (finger.held)
                move(*danger, i);
            else
                press(field, i, *danger);
            activity_ = "dodge during shot";
        } else {
            release(i);
            activity_ = "watch shot";
        }
        return;
    }

    // The target: the nearest enemy that can be hit, kept while it stays near.
    const Foe* nearest = nullptr;
    const Foe* kept = nullptr;
    for (const Foe& f : foes_) {
        if (!f.hittable) continue;
        if (!nearest || ccpDistance(f.pos, P) < ccpDistance(nearest->pos, P)) nearest = &f;
        if (finger.target && f.enemy == finger.target.get()) kept = &f;
    }
    const Foe* aim = nearest;
    if (kept && nearest && ccpDistance(kept->pos, P) < 1.5f * ccpDistance(nearest->pos, P) + 40) aim = kept;
    if (aim && aim->enemy != finger.target.get()) {
        finger.target = aim->enemy;
        finger.targetSince = frame_;
    }

    // Where to go: a fruit on the way, else the spot behind the target.
    CGPoint goal = P;
    std::string doing = "wait";
    const jvFruits* fruit = field->fruit();
    if (fruit && fruit->parent()) {
        CGPoint fp = fruit->position();
        bool box = fruit->kind == JV::kFruitsQuestion;
        if (box || !aim || ccpDistance(fp, P) < 140) {
            goal = fp;
            doing = box ? "get item box" : "get fruit";
        }
    }
    if (doing == "wait" && aim && aim->ball) {
        // Versus: hold the middle of one's own half and shoot the balls from there.
        goal = CGPoint(screenW() / 2, screenH() * (i == 0 ? 0.25f : 0.75f));
        if (ccpDistance(goal, P) < 8) goal = P;
        doing = "hold half";
    } else if (doing == "wait" && aim) {
        float step = me->charaNormalSpeed * JV::kDelta() * 0.8f;
        CGPoint q = standingSpot(*aim, P);
        float eta = std::min(ccpDistance(q, P) / std::max(step, 1.0f), 8.0f);
        q = ccpAdd(q, ccpMult(aim->vel, eta));
        goal = ccpDistance(q, P) < step * 1.5f ? P : q;
        doing = "approach";
    }
    if (danger) {
        goal = *danger;
        doing = "dodge";
    }
    goal = safePoint(goal);

    if (!finger.held) {
        // Every press starts a charge (the bolt is gone); the player walks to the finger.
        press(field, i, goal);
        activity_ = doing + ", charge";
        return;
    }
    if (w->lightningBall->isCharged) {
        auto at = shot(field, i);
        // A charge held very long goes off at the nearest enemy anyway.
        if (!at && aim && frame_ > finger.heldSince + 240)
            at = ccpAdd(P, ccpMult(unit(ccpSub(aim->pos, P)), 60));
        if (at) {
            if (w->kind == JV::kItemTackle) {
                // The tackle carries the player along her heading: turn her to the
                // enemy first, let go on the next frame.
                move(*at, i);
                finger.pendingUp = finger.at;
            } else {
                up(*at, i);
            }
            activity_ = "fire";
            return;
        }
    }
    move(goal, i);
    activity_ = doing;
}

void Bot::press(const FieldScene* field, int i, CGPoint p) {
    // With no other finger down the field gives a new finger to the nearer
    // player: put it down on one's own player when the point is nearer the other.
    const int o = 1 - i;
    if (field->state().players == 2 && !fingers_[size_t(o)].held && !playerIsOut(field, o)) {
        CGPoint p0 = field->playerChara(0)->position(), p1 = field->playerChara(1)->position();
        int nearer = ccpDistance(p, p0) < ccpDistance(p, p1) ? 0 : 1;  // as the field decides
        if (nearer != i) p = field->playerChara(i)->position();
    }
    down(p, i);
}

}  // namespace app
