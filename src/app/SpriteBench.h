// --bench-sprites N: N sprites in one sprite sheet over the game's atlas,
// moving and bouncing in the 360 × 640 screen, turning, tinted, half
// transparent and animated (8 frames, one step every 6 frames), the workload
// the peer renderers of the performance notes draw.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Puts the benchmark's scene in place of the running one (at the next frame).
void startSpriteBench(int sprites);

// "sprites N frames F steps S ms/frame M draw calls D vertex bytes/frame B",
// S the steps the scene took since it started.
std::string spriteBenchReport(int sprites, uint64_t frames, double msPerFrame, int drawCalls,
                              long long uploadBytes);

}  // namespace app
