// A second client of the X display, to act on the game's window from outside
// as a window manager or another program would. Kept apart from the tests so
// Xlib's macros stay out of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

class XClient {
public:
    XClient();  // the display of $DISPLAY
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    void destroy(uint64_t window);
    void unmap(uint64_t window);
    void focus(uint64_t window);
    // A plain 100 × 100 window, mapped and raised.
    uint64_t createWindow();
    // The window whose _NET_WM_PID is pid, anywhere in the tree; 0 if none.
    uint64_t windowOfProcess(long pid);
    // Closes the connection of the window's client, as xkill does: to that
    // client the display is lost.
    void killClient(uint64_t window);
    // A CARDINAL property of 32-bit items (as longs), empty when absent.
    std::vector<unsigned long> cardinals(uint64_t window, const std::string& property);

private:
    void* display_;
};

}  // namespace test_support
