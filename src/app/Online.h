// Connects a run to the online boards (--server): the HTTP client, the
// client's pump between frames, the session's link for uploads, and the last
// uploads at quit. A replay uploads nothing; it offers the boards' button
// exactly when the run it replays had it, so its taps mean what they meant.
#pragma once

#include <memory>

#include "app/Options.h"
#include "host/Host.h"

namespace app {

class OnlineRun {
public:
    OnlineRun(const Options& o, host::Host& h);
    ~OnlineRun();
    OnlineRun(const OnlineRun&) = delete;
    OnlineRun& operator=(const OnlineRun&) = delete;

    // The process is ending: the session's link is queued and tried once.
    void quitting();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
