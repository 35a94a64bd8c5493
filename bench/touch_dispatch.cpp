// One frame with many touches through the touch dispatcher: N touches go
// down and then up together (as the taps of one frame of a replay link do),
// each offered to a swallowing targeted handler that claims every other
// finger and a standard handler that gets the rest. The time per touch must
// stay flat as N grows (Big O below is fitted over 1 K to 1 M touches).
#include <benchmark/benchmark.h>

#include <vector>

#include "host/headless/HeadlessHost.h"
#include "runtime/CCLayer.h"
#include "runtime/CCTouchDispatcher.h"

namespace {

using namespace Scene2D;

// Fingers as a script or a screen gives them: a few, reused by many touches.
constexpr int kFingers = 16;

class Catcher : public CCLayer {
public:
    bool ccTouchBegan(UITouch* t, UIEvent*) override { return t->fingerId() % 2 == 0; }
    void ccTouchMoved(UITouch*, UIEvent*) override {}
    void ccTouchEnded(UITouch*, UIEvent*) override { ++ended; }
    void ccTouchCancelled(UITouch*, UIEvent*) override {}
    bool ccTouchesBegan(CCTouchSet* t, UIEvent*) override { return seen += t->count(), true; }
    bool ccTouchesMoved(CCTouchSet*, UIEvent*) override { return true; }
    bool ccTouchesEnded(CCTouchSet* t, UIEvent*) override { return seen += t->count(), true; }
    bool ccTouchesCancelled(CCTouchSet*, UIEvent*) override { return true; }
    long seen = 0, ended = 0;
};

Ref<CCTouchSet> touches(int n, host::TouchPhase phase) {
    std::vector<Ref<UITouch>> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v.push_back(UITouch::withHostTouch({i % kFingers, phase, float(i % 360), float(i % 640), 1}));
    return makeRef<CCTouchSet>(std::move(v));
}

void BM_OneFrameOfTouches(benchmark::State& state) {
    host::HeadlessHost::Options o;
    host::HeadlessHost h(o);
    h.install();
    const int n = static_cast<int>(state.range(0));
    {
        auto* d = CCTouchDispatcher::sharedDispatcher();
        auto targeted = makeRef<Catcher>();
        targeted->init();
        auto standard = makeRef<Catcher>();
        standard->init();
        d->addTargetedDelegate(targeted.get(), 0, true);
        d->addStandardDelegate(standard.get(), 0);
        auto down = touches(n, host::TouchPhase::Began), up = touches(n, host::TouchPhase::Ended);
        for (auto _ : state) {
            d->touchesBegan(down.get(), nullptr);
            d->touchesEnded(up.get(), nullptr);
        }
        benchmark::DoNotOptimize(standard->seen);
        state.counters["standard touches per frame"] = double(standard->seen) / double(state.iterations());
        state.SetComplexityN(n);
        state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n);
        d->forceRemoveAllDelegates();
    }
    CCTouchDispatcher::purgeSharedDispatcher();
}

BENCHMARK(BM_OneFrameOfTouches)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
