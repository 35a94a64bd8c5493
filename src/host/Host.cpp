#include "host/Host.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
Host* g_host = nullptr;
}

Host& current() {
    if (!g_host) {
        std::fputs("jovarin: no host platform installed\n", stderr);
        std::abort();
    }
    return *g_host;
}

bool installed() { return g_host != nullptr; }

void install(Host* h) { g_host = h; }

}  // namespace host
