// Temporary folders for tests that write files, and a host system that keeps
// the lines it is asked to log.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

namespace test_support {

// A new empty folder /tmp/<prefix>-XXXXXX, or "" if none could be made.
std::string makeTempDir(const std::string& prefix);

struct LogSystem : host::System {
    host::Language language() const override { return host::Language::English; }
    double realTimeSeconds() const override { return 0; }
    void vibrate() override {}
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

}  // namespace test_support
