// Scenes that stand between two others while an effect plays: both scenes stay
// alive and drawn, touches are off, and at the end the director is handed the
// incoming scene (which is not entered a second time).
#pragma once

#include "foundation/ccTypes.h"
#include "runtime/CCScene.h"

namespace Scene2D {

namespace CC {
// Tag of the fade's colour layer.
inline constexpr int kSceneFade = 0xFADE;
}  // namespace CC

class CCTransitionScene : public CCScene {
    JV_SELECTORS(CCTransitionScene)
public:
    static Ref<CCTransitionScene> alloc() { return makeRef<CCTransitionScene>(); }
    // alloc + the virtual initWithDuration.
    static Ref<CCTransitionScene> transitionWithDuration(float t, const Ref<CCScene>& scene);

    bool isTransition() const override { return true; }

    // Virtual operations added, in slot order.
    // The outgoing scene is the director's running scene; switches touch
    // dispatch off until setNewScene.
    virtual CCTransitionScene* initWithDuration(float t, const Ref<CCScene>& scene);
    // inSceneOnTop = true.
    virtual void sceneOrder();
    // Resets both scenes (in visible, out hidden) and schedules setNewScene for
    // the next frame. Also called by name ("finish").
    virtual void finish();
    // Hands the incoming scene to the director; touch dispatch on again.
    virtual void setNewScene(float dt);
    // Also called by name ("hideOutShowIn").
    virtual void hideOutShowIn();

    // Overrides.
    // Visits both scenes, the one on top last.
    void draw() override;
    // The node's onEnter, then the incoming scene's.
    void onEnter() override;
    // The node's onExit, then the outgoing scene exits and gives up its draw
    // objects, and the incoming scene hears that the transition finished.
    void onExit() override;
    // Cleans the outgoing scene too when the director asked for cleanup.
    void cleanup() override;

    const Ref<CCScene>& getInScene() const { return inScene; }
    const Ref<CCScene>& getOutScene() const { return outScene; }
    float getDuration() const { return duration; }
    bool isInSceneOnTop() const { return inSceneOnTop; }

protected:
    Ref<CCScene> inScene;
    Ref<CCScene> outScene;
    float duration = 0;
    bool inSceneOnTop = false;
    bool sendCleanupToScene = false;
};

// Fades the outgoing scene into a colour (black by default) over the first
// half, swaps the scenes under the full colour, and fades the colour out over
// the second half.
class CCFadeTransition : public CCTransitionScene {
public:
    static Ref<CCFadeTransition> alloc() { return makeRef<CCFadeTransition>(); }
    static Ref<CCFadeTransition> transitionWithDuration(float d, const Ref<CCScene>& scene);
    static Ref<CCFadeTransition> transitionWithDuration(float d, const Ref<CCScene>& scene,
                                                        ccColor3B withColor);

    // Black.
    CCFadeTransition* initWithDuration(float d, const Ref<CCScene>& scene) override;
    CCFadeTransition* initWithDuration(float d, const Ref<CCScene>& scene, ccColor3B withColor);

    // Adds the colour layer (z 2600, tag kSceneFade) and starts its sequence.
    void onEnter() override;
    // Releases and removes the colour layer.
    void onExit() override;

    ccColor4B fadeColor() const { return color; }

protected:
    ccColor4B color;  // alpha 0: the layer starts transparent
};

}  // namespace Scene2D
