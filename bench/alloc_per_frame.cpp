// Heap allocations per frame of a headless run. Every operator new made while
// the host runs a frame is counted (the input driver's own work between frames,
// the bot's or a script's, is not the game's); the frames FROM to TO (0-based,
// TO excluded) are reported:
//   alloc_per_frame FROM TO [jovarin options...]
// e.g. alloc_per_frame 600 1200 --autoplay --seed 1 --start-stage 49 --difficulty PHANTASM
// The run is the headless game exactly as `jovarin --headless ...` runs it.
// It also prints the hits in those frames (hit marks played) and the
// allocations of the frames with hits over their number.
// With ALLOC_TRACE=1 in the environment it also prints the call stacks that
// allocated in those frames, most frequent first (pipe through c++filt);
// ALLOC_TRACE=steady keeps only those of frames that made no node.
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "game/jvEffects.h"
#include "runtime/CCNode.h"

namespace {
std::atomic<uint64_t> g_allocs{0};

// Stack tracing, only while the counted frames run.
bool g_tracing = false;
bool g_inTrace = false;
constexpr int kDepth = 10;
struct Stack {
    void* pc[kDepth];
    int n;
};
std::vector<Stack>* g_stacks = nullptr;

void traceOne() {
    if (!g_tracing || g_inTrace) return;
    g_inTrace = true;
    Stack s{};
    s.n = backtrace(s.pc, kDepth);
    g_stacks->push_back(s);
    g_inTrace = false;
}

void printStacks() {
    std::map<std::vector<void*>, int> count;
    for (const Stack& s : *g_stacks) count[std::vector<void*>(s.pc + 2, s.pc + s.n)]++;
    std::vector<std::pair<int, std::vector<void*>>> order;
    for (auto& [k, v] : count) order.emplace_back(v, k);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < order.size() && i < 25; ++i) {
        std::printf("%d allocations from:\n", order[i].first);
        std::fflush(stdout);
        backtrace_symbols_fd(order[i].second.data(), int(order[i].second.size()), 1);
    }
}

void* counted(std::size_t n, std::size_t align = 0) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    traceOne();
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: alloc_per_frame FROM TO [jovarin options...]\n");
        return 2;
    }
    const uint64_t from = std::strtoull(argv[1], nullptr, 10), to = std::strtoull(argv[2], nullptr, 10);
    if (to <= from) {
        std::fprintf(stderr, "alloc_per_frame: TO must be greater than FROM\n");
        return 2;
    }
    std::vector<std::string> args{"--headless", "--frames", std::to_string(to)};
    for (int i = 3; i < argc; ++i) args.emplace_back(argv[i]);
    app::ParseResult parsed = app::parseCommandLine(args);
    if (parsed.exitCode >= 0) {
        std::fprintf(stderr, "%s\n", parsed.message.c_str());
        return parsed.exitCode;
    }

    // Frame f's allocations are those between the reads after frames f - 1 and f.
    std::vector<uint64_t> perFrame;
    std::vector<bool> madeNodes;  // the frame made a node: a character, a text, an effect or a scene
    std::vector<uint64_t> hits;   // hit marks played (one a hit of a bolt, the heart or a player)
    perFrame.reserve(size_t(to - from));
    const char* trace = std::getenv("ALLOC_TRACE");
    const bool steadyOnly = trace && std::string(trace) == "steady";
    size_t frameMark = 0;
    if (trace && (*trace == '1' || steadyOnly)) {
        g_stacks = new std::vector<Stack>();
        g_stacks->reserve(1 << 20);
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before counting starts
    }
    uint64_t before = 0, nodesBefore = 0, hitsBefore = 0;
    app::FrameHooks hooks;
    hooks.before = [&](uint64_t f) {
        nodesBefore = Scene2D::CCNode::nodesMade();
        hitsBefore = jvHit::marksPlayed();
        before = g_allocs.load(std::memory_order_relaxed);
        if (g_stacks) {
            g_tracing = f >= from && f < to;
            frameMark = g_stacks->size();
        }
    };
    hooks.after = [&](uint64_t f) {
        g_tracing = false;
        const uint64_t now = g_allocs.load(std::memory_order_relaxed);
        if (f >= from && f < to) {
            perFrame.push_back(now - before);
            madeNodes.push_back(Scene2D::CCNode::nodesMade() != nodesBefore);
            hits.push_back(jvHit::marksPlayed() - hitsBefore);
            if (g_stacks && steadyOnly && madeNodes.back()) g_stacks->resize(frameMark);
        }
    };
    const int rc = app::run(parsed.options, hooks);
    g_tracing = false;
    if (rc != 0) return rc;
    if (perFrame.empty()) {
        std::fprintf(stderr, "alloc_per_frame: the run ended before frame %llu\n", (unsigned long long)from);
        return 1;
    }
    uint64_t total = 0, most = 0, frames0 = 0, steadyTotal = 0, steadyFrames = 0, steadyMost = 0;
    uint64_t hitCount = 0, hitFrames = 0, hitAllocs = 0;
    for (size_t k = 0; k < perFrame.size(); ++k) {
        const uint64_t n = perFrame[k];
        total += n;
        most = std::max(most, n);
        if (n == 0) ++frames0;
        if (hits[k] != 0) {
            hitCount += hits[k];
            ++hitFrames;
            hitAllocs += n;
        }
        if (!madeNodes[k]) {
            ++steadyFrames;
            steadyTotal += n;
            steadyMost = std::max(steadyMost, n);
        }
    }
    std::printf(
        "frames %llu-%llu: %.2f allocations per frame (%llu in all), at most %llu in one frame, "
        "%llu of %zu frames without any; %llu frames made no node: %.2f per frame there, at most %llu\n",
        (unsigned long long)from, (unsigned long long)(from + perFrame.size()),
        double(total) / double(perFrame.size()), (unsigned long long)total, (unsigned long long)most,
        (unsigned long long)frames0, perFrame.size(), (unsigned long long)steadyFrames,
        steadyFrames ? double(steadyTotal) / double(steadyFrames) : 0.0, (unsigned long long)steadyMost);
    // Everything those frames allocate is put on their hits (a hit also scores,
    // sounds and may end an enemy), so this bounds a hit's own share from above.
    if (hitCount != 0)
        std::printf("%llu hits on %llu frames: %.2f allocations per hit (all of those frames' over the hits)\n",
                    (unsigned long long)hitCount, (unsigned long long)hitFrames,
                    double(hitAllocs) / double(hitCount));
    if (g_stacks) printStacks();
    return 0;
}
