// Delivers each frame's touches, phase by phase, to registered delegates:
// targeted delegates claim single touches and may swallow them, standard
// delegates receive the whole set. Registration changes made during a dispatch
// are queued and applied when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "foundation/UITouch.h"
#include "runtime/UIView.h"

namespace Scene2D {

using CCTouchSet = NSSet<Ref<UITouch>>;

enum ccTouchSelectorFlag : int32_t {
    ccTouchSelectorBeganBit = 1,
    ccTouchSelectorMovedBit = 2,
    ccTouchSelectorEndedBit = 4,
    ccTouchSelectorCancelledBit = 8,
    ccTouchSelectorAllBits = 15,
};

enum ccTouchPhase : int32_t {
    ccTouchBegan = 0,
    ccTouchMoved = 1,
    ccTouchEnded = 2,
    ccTouchCancelled = 3,
    ccTouchMax = 4,
};

struct ccTouchHandlerHelperData {
    std::string touchesSel;  // standard delegates
    std::string touchSel;    // targeted delegates
    int32_t type = 0;        // the selector bit
};

// Whole sets of touches. The dispatcher calls these by name ("ccTouchesBegan"
// ...), so a delegate's class must list them in its selector table (CCLayer does).
class CCStandardTouchDelegate {
public:
    virtual ~CCStandardTouchDelegate() = default;
    virtual bool ccTouchesBegan(CCTouchSet* touches, UIEvent* withEvent) = 0;
    virtual bool ccTouchesMoved(CCTouchSet* touches, UIEvent* withEvent) = 0;
    virtual bool ccTouchesEnded(CCTouchSet* touches, UIEvent* withEvent) = 0;
    virtual bool ccTouchesCancelled(CCTouchSet* touches, UIEvent* withEvent) = 0;
};

// Single touches: ccTouchBegan returns true to claim the touch; the later
// phases of a claimed touch go to the same delegate.
class CCTargetedTouchDelegate {
public:
    virtual ~CCTargetedTouchDelegate() = default;
    virtual bool ccTouchBegan(UITouch* touch, UIEvent* withEvent) = 0;
    virtual void ccTouchMoved(UITouch* touch, UIEvent* withEvent) = 0;
    virtual void ccTouchEnded(UITouch* touch, UIEvent* withEvent) = 0;
    virtual void ccTouchCancelled(UITouch* touch, UIEvent* withEvent) = 0;
};

// One registration. Holds its delegate while registered.
class CCTouchHandler : public NSObject {
public:
    static Ref<CCTouchHandler> handlerWithDelegate(NSObject* aDelegate, int priority);

    // Asserts "Touch delegate may not be nil"; enabledSelectors_ = 0.
    virtual CCTouchHandler* initWithDelegate(NSObject* aDelegate, int priority);

    NSObject* delegate() const { return delegat_.get(); }
    void setDelegate(NSObject* d) { delegat_ = Ref<NSObject>(d); }
    int priority() const { return priority_; }
    void setPriority(int p) { priority_ = p; }
    // Always every phase, whatever was stored.
    int enabledSelectors() const { return ccTouchSelectorAllBits; }
    void setEnabledSelectors(int s) { enabledSelectors_ = s; }

protected:
    Ref<NSObject> delegat_;
    int32_t priority_ = 0;  // lower is served first
    int32_t enabledSelectors_ = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
public:
    static Ref<CCStandardTouchHandler> handlerWithDelegate(NSObject* aDelegate, int priority);
};

class CCTargetedTouchHandler : public CCTouchHandler {
public:
    static Ref<CCTargetedTouchHandler> handlerWithDelegate(NSObject* aDelegate, int priority, bool swallow);
    CCTargetedTouchHandler* initWithDelegate(NSObject* aDelegate, int priority, bool swallow);
    using CCTouchHandler::initWithDelegate;

    bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool s) { swallowsTouches_ = s; }
    // Touches claimed by ccTouchBegan and not yet ended or cancelled.
    NSMutableSet<Ref<UITouch>>* claimedTouches() const { return claimedTouches_.get(); }

    // A later phase's touch is a fresh object every frame: it matches a claimed
    // touch by finger id (and then replaces it).
    bool claims(UITouch* touch) const;
    void claim(UITouch* touch);
    void unclaim(UITouch* touch);

protected:
    bool swallowsTouches_ = false;
    Ref<NSMutableSet<Ref<UITouch>>> claimedTouches_ = makeRef<NSMutableSet<Ref<UITouch>>>();
};

class CCTouchDispatcher : public NSObject {
public:
    using HandlerList = NSMutableArray<Ref<CCTouchHandler>>;

    static CCTouchDispatcher* sharedDispatcher();
    // Drops the shared dispatcher and its handlers (the next call makes a fresh one).
    static void purgeSharedDispatcher();
    // Asserts: the dispatcher is a singleton.
    static Ref<CCTouchDispatcher> alloc();

    CCTouchDispatcher();
    CCTouchDispatcher* init() override;

    bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool value) { dispatchEvents_ = value; }

    void addStandardDelegate(NSObject* delegat, int priority);
    // delegat must implement CCTargetedTouchDelegate.
    void addTargetedDelegate(NSObject* delegat, int priority, bool swallowsTouches);
    // Raises NSInvalidArgumentException "Delegate already added to touch dispatcher."
    void forceAddHandler(CCTouchHandler* handler, HandlerList* array);
    void removeDelegate(NSObject* delegat);
    void forceRemoveDelegate(NSObject* delegat);
    void removeAllDelegates();
    void forceRemoveAllDelegates();
    // Not supported: changes nothing.
    void setPriority(int priority, NSObject* forDelegate);

    void touchesBegan(CCTouchSet* touches, UIEvent* withEvent);
    void touchesMoved(CCTouchSet* touches, UIEvent* withEvent);
    void touchesEnded(CCTouchSet* touches, UIEvent* withEvent);
    void touchesCancelled(CCTouchSet* touches, UIEvent* withEvent);
    void touches(CCTouchSet* touches, UIEvent* withEvent, int phase);

    const HandlerList& targetedHandlerList() const { return *targetedHandlers; }
    const HandlerList& standardHandlerList() const { return *standardHandlers; }
    bool isLocked() const { return locked; }

private:
    Ref<HandlerList> targetedHandlers;
    Ref<HandlerList> standardHandlers;
    bool locked = false;
    // Reused by the next dispatch when nothing else holds them (handlers may
    // keep the set they were given); a dispatch from inside one makes its own.
    Ref<NSMutableSet<Ref<UITouch>>> working_;
    Ref<NSSet<Ref<UITouch>>> snapshot_;
    std::vector<char> swallowed_;  // by index in the incoming set
    SelArgs args_;
    int dispatchDepth_ = 0;
    bool toAdd = false, toRemove = false;
    Ref<HandlerList> handlersToAdd;
    Ref<NSMutableArray<Ref<NSObject>>> handlersToRemove;
    bool toQuit = false;
    bool dispatchEvents_ = true;
    ccTouchHandlerHelperData handlerHelperData[ccTouchMax];
};

}  // namespace Scene2D
