// libFuzzer target: the script reader and the touch synthesiser must survive
// any bytes; a script read as it plays must give what the whole-text reader
// gives, and the touches must stay sane (known fingers, taps counted from 1).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::ScriptError err;
    auto whole = app::parseScript(text, err);

    static const std::string path = "/tmp/jv-fuzz-script-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    app::ScriptFile file;
    app::ScriptError fileErr;
    const bool opened = file.open(path, fileErr);
    // Limits only a file has (a line's length, the places its frames go back).
    if (!opened && fileErr.line > 0 &&
        (fileErr.message.find("longer than") != std::string::npos ||
         fileErr.message.find("go back in frames") != std::string::npos))
        return 0;
    if (opened != whole.has_value()) std::abort();
    if (!whole) {
        if (fileErr.line != err.line) std::abort();
        return 0;
    }

    app::ScriptPlayer player(*whole);
    app::TouchSynth synth;
    synth.setScale(1.5f, 2.0f);
    // The frames the script names, and a few past them; huge frame numbers
    // are visited by jumping there.
    uint64_t f = 0;
    for (int steps = 0; steps < 4000; ++steps) {
        auto a = player.eventsAt(f);
        auto b = file.eventsAt(f);
        if (a.size() != b.size()) std::abort();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].frame != b[i].frame || a[i].kind != b[i].kind || a[i].finger != b[i].finger)
                std::abort();
        for (const host::Touch& t : synth.frameTouches(f, a))
            if (t.fingerId < 0 || t.fingerId > 15 || t.tapCount < 1) std::abort();
        if (player.finished() && a.empty()) break;
        f = f < 100 ? f + 1 : f * 2;
    }
    return 0;
}
