#include "app/Run.h"

#include <cstdio>

#include <iostream>

#include "host/headless/HeadlessHost.h"
#include "tilemap/CheckMap.h"

namespace app {

std::string defaultAssetDir() { return JOVARIN_DEFAULT_ASSET_DIR; }

int run(const Options& o) {
    if (!o.checkMap.empty()) {
        host::HeadlessHost h(host::HeadlessHost::Options{});
        h.install();
        return Scene2D::checkMapFile(o.checkMap, std::cout, std::cerr);
    }
    host::HeadlessHost::Options ho;
    ho.width = o.screenW;
    ho.height = o.screenH;
    ho.assetRoot = o.assets.empty() ? defaultAssetDir() : o.assets;
    ho.seed = o.seed.value_or(1);
    ho.echoLog = o.verbose;
    host::HeadlessHost h(ho);
    h.install();
    uint64_t frames = o.frames.value_or(300);
    for (uint64_t i = 0; i < frames; ++i) h.runFrame();
    return 0;
}

}  // namespace app
