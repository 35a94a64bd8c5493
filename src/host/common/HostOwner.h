// The one Host a backend fills and installs; going away, it uninstalls it.
#pragma once

#include "host/Host.h"

namespace host {

class HostOwner {
public:
    HostOwner(const HostOwner&) = delete;
    HostOwner& operator=(const HostOwner&) = delete;

    Host& host() { return host_; }
    void install() { host::install(&host_); }

protected:
    HostOwner() = default;
    ~HostOwner() { uninstall(); }
    // First thing in a backend's destructor, before its services go.
    void uninstall() {
        if (installed() && &current() == &host_) host::install(nullptr);
    }

    Host host_;
};

}  // namespace host
