// libFuzzer target: the map reader and the map checker must survive any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/headless/HeadlessHost.h"
#include "tilemap/CCTMXXMLParser.h"
#include "tilemap/CheckMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and never deleted, so later inputs reuse the one installed host.
    static host::HeadlessHost* h = [] {
        auto* p = new host::HeadlessHost(host::HeadlessHost::Options{});
        p->install();
        return p;
    }();
    (void)h;
    // Built from pointer and size, so a zero byte in the input does not cut the text short.
    std::string xml(reinterpret_cast<const char*>(data), size);
    auto m = Scene2D::CCTMXMapInfo::formatWithXML("fuzz", xml);
    for (const auto& t : m->tilesets_) (void)t->rectForGID(12345);
    (void)Scene2D::checkMap("scene0", xml);
    return 0;
}
