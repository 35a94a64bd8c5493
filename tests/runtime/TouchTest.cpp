/*
 * Checks in what order, and when, the shared touch dispatcher delivers touches to layers. Tests
 * register recording layers either directly with the dispatcher or through setIsTouchEnabled on a
 * layer that runs, feed it touch sets built by hand, and compare the log of strings the layers
 * left. Comparing the whole log checks order, phase, fingers and missing deliveries at once. The
 * dispatcher outlives a test while the log and layers are locals, so a test empties the handler
 * list or exits its layers before it returns.
 */
#include "RuntimeFixture.h"
#include "foundation/NSException.h"

namespace rt {
namespace {

using TouchTest = RuntimeTest;

// Ids are joined without a separator in the set's order, so fingers 1 and 2 give "12"; this stays
// readable only for one-digit ids.
std::string fingers(CCTouchSet* touches) {
    std::string s;
    for (const auto& t : touches->array()) s += std::to_string(t->fingerId());
    return s;
}

// Records every delivery as "<name>:<phase>:<fingers>".
class TouchLayer : public CCLayer {
public:
    // The log is borrowed, not owned: it must be declared before the layers that write to it.
    TouchLayer(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    static Ref<TouchLayer> make(std::vector<std::string>* log, const std::string& name) {
        auto l = makeRef<TouchLayer>(log, name);
        l->init();
        return l;
    }
    // Standard handlers get the whole set in one call and log a lower-case phase; the targeted
    // ones below get one touch per call and log a capital, so "S:began:2" and "W:Began:2" tell the
    // two routes apart.
    bool ccTouchesBegan(CCTouchSet* t, UIEvent*) override { return put("began", fingers(t)); }
    bool ccTouchesMoved(CCTouchSet* t, UIEvent*) override { return put("moved", fingers(t)); }
    bool ccTouchesEnded(CCTouchSet* t, UIEvent*) override { return put("ended", fingers(t)); }
    bool ccTouchesCancelled(CCTouchSet* t, UIEvent*) override { return put("cancelled", fingers(t)); }
    // Targeted: claims only the fingers listed in `claim`.
    bool ccTouchBegan(UITouch* t, UIEvent*) override {
        // The id becomes one digit character, so this works for fingers 0 to 9. An empty claim
        // refuses every finger, and a refusal leaves no log entry.
        bool mine = claim.find(char('0' + t->fingerId())) != std::string::npos;
        if (mine) put("Began", std::to_string(t->fingerId()));
        return mine;
    }
    void ccTouchMoved(UITouch* t, UIEvent*) override { put("Moved", std::to_string(t->fingerId())); }
    void ccTouchEnded(UITouch* t, UIEvent*) override { put("Ended", std::to_string(t->fingerId())); }

    // The entry is written before the hook runs, so a delivery is logged even when the hook
    // changes the registrations.
    bool put(const std::string& phase, const std::string& f) {
        log_->push_back(name_ + ":" + phase + ":" + f);
        if (onTouch) onTouch();
        return true;
    }
    std::string claim;
    std::function<void()> onTouch;  // capture raw pointers only

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Each call makes new touch objects, so two sets share nothing but the finger ids. The phase given
// here is only stored in the touches; the phase that gets logged follows from the dispatcher
// method called.
Ref<CCTouchSet> touchSet(std::initializer_list<int> ids, host::TouchPhase phase = host::TouchPhase::Began) {
    std::vector<Ref<UITouch>> v;
    for (int id : ids) v.push_back(UITouch::withHostTouch({id, phase, 10.0f * id, 20.0f, 1}));
    return makeRef<CCTouchSet>(v);
}

TEST_F(TouchTest, EqualPriorityServesTheLatestRegistrationFirst) {
    std::vector<std::string> log;
    auto first = TouchLayer::make(&log, "first");
    auto second = TouchLayer::make(&log, "second");
    auto* d = CCTouchDispatcher::sharedDispatcher();
    d->addStandardDelegate(first.get(), 0);
    d->addStandardDelegate(second.get(), 0);
    auto third = TouchLayer::make(&log, "third");
    d->addStandardDelegate(third.get(), -1);  // lower priority value first
    d->touchesBegan(touchSet({1}).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"third:began:1", "second:began:1", "first:began:1"}));
    // A delegate can be registered only once, and a different priority does not make it a new one.
    EXPECT_THROW(d->addStandardDelegate(first.get(), 5), NSException);
    d->forceRemoveAllDelegates();
}

// The hook of b runs in the middle of the first dispatch, switching b off and adding late. That
// touch still reaches a and does not reach late; the next one finds late, the newest, ahead of a,
// and b gone.
TEST_F(TouchTest, ChangesDuringADispatchApplyAfterIt) {
    std::vector<std::string> log;
    auto scene = CCScene::node();
    auto a = TouchLayer::make(&log, "a");
    auto b = TouchLayer::make(&log, "b");
    auto late = TouchLayer::make(&log, "late");
    a->setIsTouchEnabled(true);
    b->setIsTouchEnabled(true);
    late->setIsTouchEnabled(true);
    scene->addChild(a);
    scene->addChild(b);  // registered last: served first
    scene->onEnter();
    CCLayer* self = b.get();
    CCNode* parent = scene.get();
    CCNode* newcomer = late.get();
    b->onTouch = [self, parent, newcomer] {
        self->setIsTouchEnabled(false);
        parent->addChild(Ref<CCNode>(newcomer));
    };
    auto* d = CCTouchDispatcher::sharedDispatcher();
    d->touchesBegan(touchSet({1}).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:began:1", "a:began:1"}));
    b->onTouch = nullptr;
    log.clear();
    d->touchesEnded(touchSet({1}, host::TouchPhase::Ended).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"late:ended:1", "a:ended:1"}));

    // A remove-all queued during a dispatch wins over queued additions.
    CCTouchDispatcher* dd = d;
    // The addition is called after the removal and is still dropped, hence the count of 0. b left
    // the list in the first dispatch, so adding it here is no duplicate registration.
    a->onTouch = [dd, self] {
        dd->removeAllDelegates();
        dd->addStandardDelegate(self, 0);
    };
    d->touchesMoved(touchSet({1}, host::TouchPhase::Moved).get(), nullptr);
    a->onTouch = nullptr;
    EXPECT_EQ(d->standardHandlerList().count(), 0);
    scene->onExit();
    scene->cleanup();
}

TEST_F(TouchTest, EnablingTouchOnALayerThatIsNotRunningRegistersOnEnter) {
    std::vector<std::string> log;
    auto layer = TouchLayer::make(&log, "l");
    layer->setIsTouchEnabled(true);
    auto* d = CCTouchDispatcher::sharedDispatcher();
    EXPECT_EQ(d->standardHandlerList().count(), 0);
    layer->onEnter();
    EXPECT_EQ(d->standardHandlerList().count(), 1);
    // The layer is registered at this point, so the empty log shows that the switch itself stops
    // the delivery.
    d->setDispatchEvents(false);
    d->touchesBegan(touchSet({1}).get(), nullptr);
    EXPECT_TRUE(log.empty());
    layer->onExit();
    EXPECT_EQ(d->standardHandlerList().count(), 0);
    layer->cleanup();
}

TEST_F(TouchTest, TargetedHandlersClaimAndSwallowBeforeStandardOnes) {
    std::vector<std::string> log;
    auto swallower = TouchLayer::make(&log, "T");
    auto watcher = TouchLayer::make(&log, "W");  // targeted, does not swallow
    auto standard = TouchLayer::make(&log, "S");
    swallower->claim = "1";
    // W would also take finger 1, so the absence of "W:Began:1" below proves that T, served
    // earlier by its lower priority value, swallowed it.
    watcher->claim = "12";
    auto* d = CCTouchDispatcher::sharedDispatcher();
    d->addTargetedDelegate(swallower.get(), 0, true);
    d->addTargetedDelegate(watcher.get(), 1, false);
    d->addStandardDelegate(standard.get(), 0);

    d->touchesBegan(touchSet({1, 2}).get(), nullptr);
    // Finger 1 is swallowed by T; finger 2 passes W (not swallowing) to S.
    EXPECT_EQ(log, (std::vector<std::string>{"T:Began:1", "W:Began:2", "S:began:2"}));
    log.clear();

    // Later phases carry fresh touch objects: matched to the claim by finger.
    d->touchesMoved(touchSet({1, 2}, host::TouchPhase::Moved).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"T:Moved:1", "W:Moved:2", "S:moved:2"}));
    log.clear();
    // Only finger 1 lifts. S hears nothing because the finger is still swallowed in its last
    // phase, and W keeps its claim on finger 2.
    d->touchesEnded(touchSet({1}, host::TouchPhase::Ended).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"T:Ended:1"}));
    log.clear();
    // Ended released the claim: finger 1 now reaches only the standard handler.
    d->touchesMoved(touchSet({1}, host::TouchPhase::Moved).get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"S:moved:1"}));
    d->forceRemoveAllDelegates();
}

}  // namespace
}  // namespace rt
