// Frames per second of the headless game, with the autoplay bot playing from
// the start of a story stage: stage 1 on NORMAL (five enemies) and stage 49 on
// PHANTASM (800 enemies). Each iteration starts the stage afresh and runs a
// fixed number of frames; the bot goes on through whatever follows (tallies,
// further stages, game overs), as a player would.
#include <benchmark/benchmark.h>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/JV.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"

namespace {

constexpr int64_t kFrames = 1800;  // one minute of play at 30 frames per second

host::HeadlessHost::Options hostOptions() {
    host::HeadlessHost::Options o;
    o.assetRoot = JOVARIN_BENCH_ASSET_DIR;
    o.seed = 1;
    return o;
}

// One game for the whole program: launched once, like the binary.
struct Game {
    host::HeadlessHost host{hostOptions()};
    Game() {
        host.install();
        app::Options o;
        o.headless = true;
        app::launchGame(o);
    }
    ~Game() {
        host.raiseQuitting();
        app::shutdownGame();
    }
    // A stage can be put in place only while no fade is under way.
    void settle() {
        for (int i = 0; i < 120; ++i) {
            auto running = Scene2D::CCDirector::sharedDirector()->runningScene();
            if (running && !running->isTransition()) return;
            host.runFrame();
        }
    }
};

Game* g_game = nullptr;

void playStage(benchmark::State& state, int stage, int difficulty) {
    Game& g = *g_game;
    const int64_t frames = state.range(0);
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    for (auto _ : state) {
        state.PauseTiming();
        g.settle();
        if (!app::startStoryStage(stage, difficulty)) {
            state.SkipWithError("no play field in this build");
            break;
        }
        app::Driver driver(o, g.host.host(), {}, nullptr);
        state.ResumeTiming();
        for (int64_t f = 0; f < frames; ++f) {
            for (const auto& t : driver.touchesFor(uint64_t(f))) g.host.queueTouch(t);
            g.host.runFrame();
        }
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Stage1Normal(benchmark::State& state) { playStage(state, 0, JV::kDifficultyNormal); }
void BM_Stage49Phantasm(benchmark::State& state) { playStage(state, 48, JV::kDifficultyPhantasm); }

BENCHMARK(BM_Stage1Normal)->Arg(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stage49Phantasm)->Arg(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_game = new Game();
    benchmark::RunSpecifiedBenchmarks();
    delete g_game;
    benchmark::Shutdown();
    return 0;
}
