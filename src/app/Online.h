// Connects a run to the online boards (--server): the HTTP client, the
// client's pump between frames, the session's link for uploads, and the last
// uploads at quit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Options.h"
#include "host/Host.h"

namespace app {

class OnlineRun {
public:
    // Nothing happens without o.server. replaying: the run plays another's
    // input (a script or a link) and uploads nothing.
    OnlineRun(const Options& o, host::Host& h, uint64_t seed, bool replaying);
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
