/*
 * Tests the runtime's base layer from the outside: calls by selector name, containers, affine
 * geometry, object hashes, a manually freed hash set, exceptions, language codes and weak
 * references. Each test builds the objects it needs and relies on no other test having run.
 * Counter and SubCounter serve the selector test, which sums the effect of several calls into one
 * total. The language test first installs a headless host, because the string lookup answers
 * according to the host in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSException.h"
#include "foundation/NSLocalizedString.h"
#include "foundation/NSObject.h"
#include "foundation/ccHashSet.h"
#include "foundation/ccMacros.h"
#include "host/headless/HeadlessHost.h"

using namespace Scene2D;
namespace {

// Each method adds to calls, so a single total tells whether every selector reached its method.
class Counter : public NSObject {
    JV_SELECTORS(Counter)
public:
    int calls = 0;
    float last = 0;
    Ref<NSObject> lastObj;
    void bump() { ++calls; }
    void add(float v) {
        last = v;
        ++calls;
    }
    void take(NSObject* o, int n) {
        lastObj = o;
        calls += n;
    }
};
JV_SELECTOR_TABLE(Counter, NSObject) {
    JV_SEL(Counter, bump);
    JV_SEL(Counter, add);
    JV_SEL(Counter, take);
}

class SubCounter : public Counter {
    JV_SELECTORS(SubCounter)
public:
    void bump2() { calls += 2; }
};
// Only bump2 is listed here; bump, add and take are found through the Counter table named as the
// base.
JV_SELECTOR_TABLE(SubCounter, Counter) { JV_SEL(SubCounter, bump2); }

TEST(Selectors, ResolveOnClassThenBasesAndCallWithArguments) {
    auto c = makeRef<SubCounter>();
    EXPECT_TRUE(c->respondsToSelector("bump"));
    EXPECT_TRUE(c->respondsToSelector("bump2"));
    EXPECT_FALSE(c->respondsToSelector("nope"));
    EXPECT_EQ(NS::MethodForSelector(nullptr, "bump"), nullptr);
    c->performSelector("bump");
    c->performSelector("bump2");
    c->performSelector("nope");  // silently ignored
    c->performSelector("add", {2.5f});
    auto other = makeRef<NSObject>();
    c->performSelector("take", {Ref<NSObject>(other), 10});
    // 1 from bump, 2 from bump2, 0 from the unknown name, 1 from add and 10 from take.
    EXPECT_EQ(c->calls, 14);
    EXPECT_FLOAT_EQ(c->last, 2.5f);
    EXPECT_EQ(c->lastObj.get(), other.get());
    auto base = makeRef<Counter>();
    EXPECT_FALSE(base->respondsToSelector("bump2"));
}

TEST(Containers, ArrayAndSetEdgeCases) {
    auto a = NSMutableArray<Ref<NSObject>>::array();
    auto x = makeRef<NSObject>(), y = makeRef<NSObject>();
    a->addObject(x);
    a->addObject(y);
    a->addObject(x);
    EXPECT_EQ(a->objectAtIndex(3), nullptr);  // one past the end
    EXPECT_EQ(a->indexOfObject(makeRef<NSObject>()), -1);
    a->removeObject(x);  // only the first occurrence
    ASSERT_EQ(a->count(), 2);
    EXPECT_EQ(a->objectAtIndex(0), y);
    EXPECT_EQ(a->objectAtIndex(1), x);

    NSMutableSet<Ref<NSObject>> s;
    s.addObject(x);
    s.addObject(x);
    EXPECT_EQ(s.count(), 1);
    s.addObject(y);
    auto frozen = s.toNSSet();
    // A random pick between two elements would pass twenty rounds only about once in a million.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(frozen->anyObject(), x);  // two elements: always the first

    NSMutableDictionary<Ref<NSObject>> d;
    EXPECT_EQ(d.objectForKey("missing"), nullptr);
    d.removeObjectForKey("missing");
    d.setObject(x, "k");
    EXPECT_EQ(d.objectForKey("k"), x);
}

TEST(Geometry, AffineFormulas) {
    CGAffineTransform r = CGAffineTransformMakeRotation(CC_DEGREES_TO_RADIANS(90));
    CGRect m = CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20), r);
    // A quarter turn maps (w, h) to (-h, w), so 10 × 20 becomes -20 × 10; a bounding box would
    // give 20 × 10.
    EXPECT_NEAR(m.size.width, -20, 1e-4);  // the size is mapped, not boxed
    EXPECT_NEAR(m.size.height, 10, 1e-4);
    // The first argument applies first: (1, 1) scales to (2, 3), then moves to (7, 10). The other
    // order would give (12, 24).
    CGAffineTransform t =
        CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(5, 7));
    CGPoint p = CGPointApplyAffineTransform(ccp(1, 1), t);
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 10);
    CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    float gl[16];
    // The matrix is column-major: the scale lies on the diagonal at 0 and 5, the translation in
    // the last column at 12 and 13.
    CGAffineToGL(t, gl);
    EXPECT_EQ(gl[0], 2);
    EXPECT_EQ(gl[5], 3);
    EXPECT_EQ(gl[12], 5);
    EXPECT_EQ(gl[13], 7);
    EXPECT_EQ(gl[10], 1);
    EXPECT_EQ(gl[15], 1);
    EXPECT_EQ(gl[2], 0);
}

TEST(NSObjectHash, StableOneAtATimeHash) {
    auto o = makeRef<NSObject>();
    uint32_t h = o->getHashUInt();
    EXPECT_EQ(h, o->getHashUInt());
    const auto& bytes = o->getHash();
    EXPECT_EQ(h, NS::oneAtATime(bytes.data(), bytes.size()));
    const uint8_t abc[] = {'a'};
    EXPECT_EQ(NS::oneAtATime(abc, 1), 0xca2e9442u);  // the classic one-at-a-time value of "a"
}

TEST(HashSet, InsertFindGrowKeepsEveryElement) {
    // Elements match by identity, not by content. The requested size 4 is raised to 5.
    ccHashSet* set = CC::ccHashSetNew(4, [](NSObject* a, NSObject* b) { return a == b; });
    EXPECT_EQ(set->size, 5);
    std::vector<Ref<NSObject>> objs;
    for (int i = 0; i < 40; ++i) {
        // objs keeps every object alive, so no address is reused and the forty keys stay distinct.
        objs.push_back(makeRef<NSObject>());
        CC::ccHashSetInsert(set, CC::CC_HASH_INT(objs.back().get()), objs.back().get(), nullptr);
    }
    EXPECT_EQ(set->entries, 40);
    // The table grows when the entries reach three times its size; 17 would hold until 51, so 40
    // entries stop here.
    EXPECT_EQ(set->size, 17);  // 5 -> 11 at 15 entries -> 17 at 33
    for (auto& o : objs) EXPECT_EQ(CC::ccHashSetFind(set, CC::CC_HASH_INT(o.get()), o.get()), o.get());
    CC::ccHashSetFree(set);
}

TEST(NSExceptionTest, MessageIsNameReasonUserInfo) {
    try {
        NSException::raise("SchedulerTimerAlreadyScheduled", "Scheduler.scheduleTimer already scheduled");
        // Reached only if raise returns instead of throwing.
        FAIL();
    } catch (const NSException& e) {
        // The user info is empty, yet its separator stays, hence the colon at the end.
        EXPECT_STREQ(e.what(), "SchedulerTimerAlreadyScheduled:Scheduler.scheduleTimer already scheduled:");
    }
}

TEST(Language, HostLanguageToCode) {
    struct Case {
        host::Language lang;
        const char* code;
    } cases[] = {
        {host::Language::French, "F"},
        {host::Language::German, "G"},
        {host::Language::Italian, "I"},
        {host::Language::Japanese, "J"},
        {host::Language::Spanish, "S"},
        {host::Language::ChineseSimplified, "C"},
        {host::Language::ChineseTraditional, "T"},
        {host::Language::Chinese, "E"},
        {host::Language::English, "E"},
    };
    for (const auto& c : cases) {
        host::HeadlessHost::Options opt;
        opt.language = c.lang;
        host::HeadlessHost h(opt);
        // Must come before the lookup; a new host per case is needed because the language is
        // passed in its options.
        h.install();
        EXPECT_EQ(NS::NSLocalizedString("x", ""), c.code);
    }
}

}  // namespace

// A weak reference gives its object while the object lives and null from the
// moment its last owner lets go, even to code that runs as it is destroyed.
TEST(WeakRefTest, GivesTheObjectWhileItLivesAndNullFromItsDestructionOn) {
    struct Watched : NSObject {
        std::function<void()> onDestroy;
        ~Watched() override {
            if (onDestroy) onDestroy();
        }
    };
    Ref<Watched> owner = makeRef<Watched>();
    WeakRef<Watched> weak(owner), copy = weak, empty;
    EXPECT_EQ(weak.lock().get(), owner.get());
    EXPECT_EQ(owner->refCount(), 1) << "a weak reference owns nothing";
    EXPECT_TRUE(empty.expired());
    bool sawItselfGone = false;
    // Runs inside the assignment below, while the object is being destroyed, so the weak reference
    // must already read as expired at that point.
    owner->onDestroy = [&] { sawItselfGone = weak.expired(); };
    owner = nullptr;
    EXPECT_TRUE(sawItselfGone);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(copy.lock(), nullptr);
    // A new object at the same address is not the old one.
    Ref<Watched> next = makeRef<Watched>();
    // The allocator may hand out the freed address again, so expiry cannot be judged by comparing
    // addresses.
    EXPECT_TRUE(copy.expired());
}
