/*
 * Routes one phase of a frame's touches to registered delegates in ascending priority, first one
 * touch at a time through the targeted handlers, then as one set through the standard handlers.
 * The four phase methods check the enable flag and pass on to touches(), which drops swallowed
 * touches between the two stages. While it runs, the locked flag makes the add and remove methods
 * queue their changes. At the end it applies removals, then additions, then a full clear. The
 * scratch buffers shared between dispatches belong to the outermost one; a nested dispatch makes
 * its own.
 */
#include "runtime/CCTouchDispatcher.h"

#include "foundation/NSAssert.h"
#include "foundation/NSException.h"

namespace Scene2D {

// ---- handlers -----------------------------------------------------------------------

Ref<CCTouchHandler> CCTouchHandler::handlerWithDelegate(NSObject* aDelegate, int priority) {
    auto h = makeRef<CCTouchHandler>();
    h->initWithDelegate(aDelegate, priority);
    return h;
}

CCTouchHandler* CCTouchHandler::initWithDelegate(NSObject* aDelegate, int priority) {
    NS::NSAssert(aDelegate != nullptr, "Touch delegate may not be nil");
    NSObject::init();
    delegat_ = Ref<NSObject>(aDelegate);
    priority_ = priority;
    enabledSelectors_ = 0;
    return this;
}

Ref<CCStandardTouchHandler> CCStandardTouchHandler::handlerWithDelegate(NSObject* aDelegate, int priority) {
    auto h = makeRef<CCStandardTouchHandler>();
    h->initWithDelegate(aDelegate, priority);
    return h;
}

Ref<CCTargetedTouchHandler> CCTargetedTouchHandler::handlerWithDelegate(NSObject* aDelegate, int priority,
                                                                        bool swallow) {
    auto h = makeRef<CCTargetedTouchHandler>();
    h->initWithDelegate(aDelegate, priority, swallow);
    return h;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::initWithDelegate(NSObject* aDelegate, int priority,
                                                                 bool swallow) {
    CCTouchHandler::initWithDelegate(aDelegate, priority);
    // A fresh set means that initialising a handler again forgets its earlier claims.
    claimedTouches_ = makeRef<NSMutableSet<Ref<UITouch>>>();
    swallowsTouches_ = swallow;
    return this;
}

bool CCTargetedTouchHandler::claims(UITouch* touch) const {
    for (const auto& t : *claimedTouches_)
        if (t.get() == touch || t->fingerId() == touch->fingerId()) return true;
    return false;
}

// Unclaiming first keeps at most one entry per finger. If finger 3 is already claimed, its older
// touch object goes and the one from this frame takes its place.
void CCTargetedTouchHandler::claim(UITouch* touch) {
    unclaim(touch);
    claimedTouches_->addObject(Ref<UITouch>(touch));
}

void CCTargetedTouchHandler::unclaim(UITouch* touch) {
    std::erase_if(claimedTouches_->list(), [touch](const Ref<UITouch>& t) {
        return t.get() == touch || t->fingerId() == touch->fingerId();
    });
}

// ---- dispatcher -----------------------------------------------------------------------

namespace {
Ref<CCTouchDispatcher>& sharedRef() {
    // The holder is allocated once and not deleted, so it stays usable while other static objects
    // are destroyed at exit.
    static auto* r = new Ref<CCTouchDispatcher>();
    return *r;
}
bool creatingShared = false;
}  // namespace

// The lists exist from construction on, so the accessors that dereference them work even before
// init.
CCTouchDispatcher::CCTouchDispatcher()
    : targetedHandlers(HandlerList::alloc()),
      standardHandlers(HandlerList::alloc()),
      handlersToAdd(HandlerList::alloc()),
      handlersToRemove(NSMutableArray<Ref<NSObject>>::alloc()) {}

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() {
    auto& r = sharedRef();
    if (!r) {
        creatingShared = true;
        Ref<CCTouchDispatcher> d = alloc();
        creatingShared = false;
        d->init();
        // Published only after init, so no caller gets a shared dispatcher whose selector table is
        // still empty.
        r = d;
    }
    return r.get();
}

void CCTouchDispatcher::purgeSharedDispatcher() {
    // The shared slot is emptied before the handlers go. A delegate destructor that asks for the
    // shared dispatcher therefore gets a new one, not the one being taken apart.
    Ref<CCTouchDispatcher> old = std::move(sharedRef());
    sharedRef() = nullptr;
    if (old) {
        old->forceRemoveAllDelegates();
        old->handlersToAdd->removeAllObjects();
        old->handlersToRemove->removeAllObjects();
    }
}

Ref<CCTouchDispatcher> CCTouchDispatcher::alloc() {
    NS::NSAssert(creatingShared || !sharedRef(), "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCTouchDispatcher>();
}

CCTouchDispatcher* CCTouchDispatcher::init() {
    NSObject::init();
    dispatchEvents_ = true;
    targetedHandlers = HandlerList::arrayWithCapacity(8);
    standardHandlers = HandlerList::arrayWithCapacity(4);
    handlersToAdd = HandlerList::arrayWithCapacity(8);
    handlersToRemove = NSMutableArray<Ref<NSObject>>::arrayWithCapacity(8);
    toRemove = toAdd = toQuit = locked = false;
    // Rows are indexed by phase. The plural name is sent to standard delegates with the whole set,
    // the singular one to targeted delegates with a single touch.
    handlerHelperData[ccTouchBegan] = {"ccTouchesBegan", "ccTouchBegan", ccTouchSelectorBeganBit};
    handlerHelperData[ccTouchMoved] = {"ccTouchesMoved", "ccTouchMoved", ccTouchSelectorMovedBit};
    handlerHelperData[ccTouchEnded] = {"ccTouchesEnded", "ccTouchEnded", ccTouchSelectorEndedBit};
    handlerHelperData[ccTouchCancelled] = {"ccTouchesCancelled", "ccTouchCancelled",
                                           ccTouchSelectorCancelledBit};
    return this;
}

void CCTouchDispatcher::addStandardDelegate(NSObject* delegat, int priority) {
    Ref<CCTouchHandler> handler = CCStandardTouchHandler::handlerWithDelegate(delegat, priority);
    if (!locked) {
        forceAddHandler(handler.get(), standardHandlers.get());
    } else {
        // Both kinds of handler share this queue; the handler's concrete class later decides which
        // list it joins.
        handlersToAdd->addObject(handler);
        toAdd = true;
    }
}

void CCTouchDispatcher::addTargetedDelegate(NSObject* delegat, int priority, bool swallowsTouches) {
    Ref<CCTouchHandler> handler =
        CCTargetedTouchHandler::handlerWithDelegate(delegat, priority, swallowsTouches);
    if (!locked) {
        forceAddHandler(handler.get(), targetedHandlers.get());
    } else {
        handlersToAdd->addObject(handler);
        toAdd = true;
    }
}

// Relies on the array being sorted by ascending priority: counting the lower priorities gives the
// index of the first entry that is not lower. With 0, 5, 5, 10 in the list, a new 5 goes to index
// 1, so among equals the newest is served first. The duplicate check covers this array alone, so a
// delegate may be in both lists, and it raises before anything is inserted.
void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, HandlerList* array) {
    int i = 0;
    for (const auto& h : *array) {
        if (h->priority() < handler->priority()) ++i;
        if (h->delegate() == handler->delegate())
            NSException::raise(NS::NSInvalidArgumentException, "Delegate already added to touch dispatcher.");
    }
    array->insertObject(Ref<CCTouchHandler>(handler), i);
}

void CCTouchDispatcher::removeDelegate(NSObject* delegat) {
    if (!delegat) return;
    if (!locked) {
        forceRemoveDelegate(delegat);
    } else {
        handlersToRemove->addObject(Ref<NSObject>(delegat));
        toRemove = true;
    }
}

void CCTouchDispatcher::forceRemoveDelegate(NSObject* delegat) {
    // The handler may hold the delegate's last reference.
    Ref<NSObject> keep(delegat->refCount() > 0 ? delegat : nullptr);
    // Adding refuses duplicates within a list, so the search can stop at the first match, but both
    // lists must be searched.
    for (auto* list : {targetedHandlers.get(), standardHandlers.get()}) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->objectAtIndex(i)->delegate() == delegat) {
                list->removeObjectAtIndex(i);
                break;
            }
        }
    }
}

void CCTouchDispatcher::removeAllDelegates() {
    if (!locked)
        forceRemoveAllDelegates();
    else
        toQuit = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    // These copies keep the handlers alive until both lists are empty. Delegates released with
    // them are then destroyed when the function returns, not halfway through clearing a list.
    std::vector<Ref<CCTouchHandler>> dropped(standardHandlers->list().begin(),
                                             standardHandlers->list().end());
    dropped.insert(dropped.end(), targetedHandlers->list().begin(), targetedHandlers->list().end());
    standardHandlers->removeAllObjects();
    targetedHandlers->removeAllObjects();
}

void CCTouchDispatcher::setPriority(int, NSObject*) {
    NS::NSAssert(false, "Set priority no implemented yet. Don't forget to report this bug!");
}

// The enable flag is tested in the four phase methods, not in touches(), so a direct call to
// touches() is delivered even when dispatching is off.
void CCTouchDispatcher::touchesBegan(CCTouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, ccTouchBegan);
}
void CCTouchDispatcher::touchesMoved(CCTouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, ccTouchMoved);
}
void CCTouchDispatcher::touchesEnded(CCTouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, ccTouchEnded);
}
void CCTouchDispatcher::touchesCancelled(CCTouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, ccTouchCancelled);
}

void CCTouchDispatcher::touches(CCTouchSet* touchSet, UIEvent* withEvent, int phase) {
    NS::NSAssert(phase >= 0 && phase < ccTouchMax, "Invalid idx value");
    if (phase < 0 || phase >= ccTouchMax || !touchSet) return;
    // A handler may purge the shared dispatcher or let go of the incoming set, so both are held
    // until the dispatch ends. The set is retained only if something already counts references to
    // it.
    Ref<CCTouchDispatcher> self(this);
    Ref<CCTouchSet> incoming(touchSet->refCount() > 0 ? touchSet : nullptr);
    locked = true;
    const int targetedCount = targetedHandlers->count();
    const int standardCount = standardHandlers->count();
    const bool outermost = dispatchDepth_++ == 0;
    // The destructor lowers the depth on every way out, including an exception thrown by a
    // handler.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{dispatchDepth_};
    // The touches no targeted handler swallowed. The incoming set holds each
    // touch once, so it is copied as it is (a set's own add would compare
    // every touch with every other: quadratic in a frame's touches).
    Ref<NSMutableSet<Ref<UITouch>>> working;
    // A count of 1 means that only the member holds the set, so its contents may be overwritten.
    // With a higher count someone kept it, and a new set takes its place.
    if (outermost && working_ && working_->refCount() == 1) {
        working = working_;
    } else {
        working = makeRef<NSMutableSet<Ref<UITouch>>>();
        if (outermost) working_ = working;
    }
    working->list().assign(touchSet->array().begin(), touchSet->array().end());
    std::vector<char> localSwallowed;
    std::vector<char>& swallowed = outermost ? swallowed_ : localSwallowed;
    swallowed.assign(touchSet->array().size(), 0);
    size_t swallowedCount = 0;
    SelArgs localArgs;
    SelArgs& args = outermost ? args_ : localArgs;
    const ccTouchHandlerHelperData& row = handlerHelperData[phase];
    Ref<NSObject> event(withEvent);

    if (targetedCount > 0) {
        for (size_t t = 0; t < swallowed.size() && t < touchSet->array().size(); ++t) {
            const Ref<UITouch>& touch = touchSet->array()[t];
            // The current size is checked along with the starting count, because the force methods
            // can shrink the list even while it is locked.
            for (int i = 0; i < targetedCount && i < targetedHandlers->count(); ++i) {
                auto handler = dynamic_ref_cast<CCTargetedTouchHandler>(targetedHandlers->objectAtIndex(i));
                if (!handler) continue;
                bool handled = false;
                if (phase == ccTouchBegan) {
                    Ref<NSObject> keep(handler->delegate());
                    // The began phase is a direct call because its result decides the claim. A
                    // delegate that does not implement the targeted interface counts as not having
                    // handled the touch.
                    auto* d = dynamic_cast<CCTargetedTouchDelegate*>(handler->delegate());
                    handled = d && d->ccTouchBegan(touch.get(), withEvent);
                    if (handled) handler->claim(touch.get());
                } else if (handler->claims(touch.get())) {
                    handled = true;
                    args.assign(2, SelArg{});
                    args[0] = Ref<NSObject>(touch);
                    args[1] = event;
                    NS::PerformSelector(handler->delegate(), row.touchSel, args);
                    args.clear();
                    if (phase == ccTouchEnded || phase == ccTouchCancelled)
                        handler->unclaim(touch.get());
                    else
                        handler->claim(touch.get());  // follow the finger with this frame's touch
                }
                // Claiming alone does not stop a touch: without swallowing, it still reaches later
                // targeted handlers and the standard ones. Swallowing ends the search for this
                // touch and marks its index.
                if (handled && handler->swallowsTouches()) {
                    swallowedCount += swallowed[t] ? 0 : 1;
                    swallowed[t] = 1;
                    break;
                }
            }
        }
    }
    if (swallowedCount > 0) {
        // Dropped in one pass, keeping the order of those left.
        size_t t = 0;
        // Works because the working set still has the order of the incoming one, so t walks the
        // marks in step with the touches. For touches A, B, C with marks 0, 1, 0, the set becomes
        // A, C. The counter is captured by reference, so copies of the predicate share it.
        std::erase_if(working->list(), [&](const Ref<UITouch>&) { return t < swallowed.size() && swallowed[t++] != 0; });
    }

    if (standardCount > 0 && working->count() > 0) {
        // Every standard handler receives the same snapshot.
        Ref<NSSet<Ref<UITouch>>> set;
        if (outermost && snapshot_ && snapshot_->refCount() == 1) {
            set = snapshot_;
            set->assignArray(working->list());
        } else {
            // A separate copy, so a delegate that keeps the set is not affected when the working
            // set is emptied below.
            set = working->toNSSet();
            if (outermost) snapshot_ = set;
        }
        Ref<NSObject> snapshot(set);
        args.assign(2, SelArg{});
        args[0] = snapshot;
        args[1] = event;
        for (int i = 0; i < standardCount && i < standardHandlers->count(); ++i) {
            Ref<CCTouchHandler> handler = standardHandlers->objectAtIndex(i);
            NS::PerformSelector(handler->delegate(), row.touchesSel, args);
        }
        args.clear();
        // Dropped together with the arguments so that the count tested next shows just the outside
        // holders.
        snapshot = nullptr;
        // Let go of the touches; the set itself stays for the next dispatch.
        if (set->refCount() == 2) set->assignArray({});
    }

    // Unlocked before the queues are applied, so a delegate destructor that adds or removes
    // delegates now acts at once.
    locked = false;
    if (working == working_ && working->refCount() == 2) working->removeAllObjects();
    // Removals come before additions, so a delegate removed and added again during one dispatch
    // ends up registered, without the duplicate exception. Each queue is copied and emptied first,
    // so that changes made while it is applied do not disturb the loop.
    if (toRemove) {
        toRemove = false;
        std::vector<Ref<NSObject>> queued(handlersToRemove->list().begin(), handlersToRemove->list().end());
        handlersToRemove->removeAllObjects();
        for (const auto& d : queued) forceRemoveDelegate(d.get());
    }
    if (toAdd) {
        toAdd = false;
        std::vector<Ref<CCTouchHandler>> queued(handlersToAdd->list().begin(), handlersToAdd->list().end());
        handlersToAdd->removeAllObjects();
        for (const auto& h : queued) {
            if (dynamic_cast<CCTargetedTouchHandler*>(h.get()))
                forceAddHandler(h.get(), targetedHandlers.get());
            else
                forceAddHandler(h.get(), standardHandlers.get());
        }
    }
    // Runs last, so it also drops the handlers that were just added from the queue.
    if (toQuit) {
        toQuit = false;
        forceRemoveAllDelegates();
    }
}

}  // namespace Scene2D
