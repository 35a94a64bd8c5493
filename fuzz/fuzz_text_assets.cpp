// libFuzzer target: the readers of the baked text assets (the story blocks,
// the rescue and hint translations, the achievement descriptions) must
// survive any bytes in place of the file, and the announcement must be able
// to walk whatever story the reader accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/JV.h"
#include "game/jvTextAsset.h"
#include "host/headless/HeadlessHost.h"
#include "records/AchievementDescriptions.h"
#include "screens/ScreenKit.h"

namespace {

// Every text asset is the fuzzer's bytes.
struct FuzzAssets : host::Assets {
    std::string text;
    host::ImageRef loadImage(const std::string&) override { return nullptr; }
    std::optional<std::string> loadText(const std::string&) override { return text; }
    std::optional<std::string> loadMap(const std::string&) override { return std::nullopt; }
    void unloadUnused() override {}
    std::string root() const override { return "fuzz"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzAssets* assets = new FuzzAssets;
    static host::HeadlessHost* h = [] {
        auto* p = new host::HeadlessHost(host::HeadlessHost::Options{});
        p->install();
        p->host().assets = assets;
        return p;
    }();
    (void)h;
    assets->text.assign(reinterpret_cast<const char*>(data), size);

    JV::loadStoryText();
    // The announcement walks blocks to "END": an accepted story must have it.
    bool ended = false;
    for (const std::string& e : JV::storyText) ended = ended || e == "END";
    if (!ended) std::abort();

    for (const char* code : {"E", "J", "S", "-"}) {
        (void)screenkit::rescueText(code);
        (void)screenkit::hintText("solo_9_story", code);
    }
    (void)screenkit::splitLines(assets->text);
    (void)jvDecodeLineBreaks(assets->text);
    (void)records::parseAchievementDescriptions(assets->text);
    return 0;
}
