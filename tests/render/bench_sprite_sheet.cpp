// Per-frame CPU cost of a 2,000-sprite sheet: move every sprite, then visit
// (every quad recomputed in sheet space, the one mesh rewritten). Also counts
// heap allocations per frame, which must be zero once the mesh has grown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTextureCache.h"
#include "runtime/CCNode.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions. GCC flags the
// malloc/free pairing inside a replacement as a mismatch; it is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Scene2D;

static void BM_SpriteSheetFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("jv_bench_sheet_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    host::writePng((dir / "all_texture.png").string(), 256, 256, std::vector<uint8_t>(256 * 256 * 4, 255));

    host::HeadlessHost::Options opt;
    opt.assetRoot = dir.string();
    {
        host::HeadlessHost h(opt);
        h.install();
        Ref<CCNode> root = CCNode::node();
        root->onEnter();
        Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithFile("all_texture", 0);
        root->addChild(sheet);
        std::vector<Ref<CCSprite>> sprites;
        for (int i = 0; i < count; ++i) {
            Ref<CCSprite> s =
                CCSprite::spriteWithSpriteSheet(sheet.get(), CGRect(float(i % 16) * 16, 0, 16, 16));
            s->setPosition(CGPoint(float(i % 40) * 9, float(i / 40) * 12));
            sheet->addChild(s);
            sprites.push_back(s);
        }
        root->visit();  // grows the mesh to its steady-state size

        long frame = 0, allocsBefore = g_allocations.load();
        for (auto _ : state) {
            ++frame;
            for (int i = 0; i < count; ++i) {
                CCSprite* s = sprites[size_t(i)].get();
                CGPoint p = s->position();
                s->setPosition(CGPoint(p.x + 0.5f, p.y));
                s->setRotation(float((frame + i) % 360));
                s->setOpacity(uint8_t((frame + i) & 0xFF));
            }
            root->visit();
            benchmark::DoNotOptimize(h.draw().all().front()->mesh.quads.data());
        }
        state.counters["allocs/frame"] =
            benchmark::Counter(double(g_allocations.load() - allocsBefore) / double(std::max(frame, 1L)));
        state.counters["sprites"] = count;
        state.SetItemsProcessed(state.iterations() * count);

        root->onExit();
        root->cleanup();
        root->removeAllChildrenWithCleanup(true);
        sprites.clear();
        sheet = nullptr;
        CCTextureCache::purgeSharedTextureCache();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SpriteSheetFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
