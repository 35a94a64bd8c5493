// A real desktop window over a temporary folder, with a 360 × 640 canvas.
// Header only: only the tests built with the desktop backend include it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "host/desktop/DesktopHost.h"

namespace test_support {

// SDL unloads the X11 libraries it opened when it shuts down; allocations
// they keep for the life of the process would then be reported as leaks with
// no library name to suppress them by. Pinning every loaded library keeps
// the names.
inline void pinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class DesktopWindowFixture : public ::testing::Test {
protected:
    // Without a display no window test runs (a skip inside a helper would
    // only leave the helper).
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
    }
    // Skips without a display. The window is width × height pixels without
    // sound; the folder under /tmp/<prefix>-XXXXXX holds its data and assets
    // (an existing folder is used as it is).
    void openWindow(const std::string& prefix, int width, int height = 640,
                    host::ScaleMode scale = host::ScaleMode::Sharp) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
        if (dir.empty()) dir = makeTempDir(prefix);
        ASSERT_FALSE(dir.empty());
        host::DesktopHost::Options o;
        o.width = width;
        o.height = height;
        o.scale = scale;
        o.dataDir = dir;
        o.assetRoot = dir;
        o.audio = false;
        h = std::make_unique<host::DesktopHost>(o);
        std::string error;
        ASSERT_TRUE(h->open(error)) << error;
        h->install();
        h->host().screen->setResolution(360, 640, true);
        h->draw().setLogicalSize(360, 640);
    }
    void TearDown() override {
        pinLoadedLibraries();
        h.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::unique_ptr<host::DesktopHost> h;
    std::string dir;
};

}  // namespace test_support
