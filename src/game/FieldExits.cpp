#include "game/FieldExits.h"

#include <cstdio>
#include <cstdlib>

namespace {
FieldExits* g_exits = nullptr;
}  // namespace

void FieldExits::install(FieldExits* exits) { g_exits = exits; }

bool FieldExits::installed() { return g_exits != nullptr; }

FieldExits& FieldExits::get() {
    require();
    return *g_exits;
}

void FieldExits::require() {
    if (g_exits) return;
    std::fputs(
        "jovarin: no FieldExits installed; the launch must install the screens' exits "
        "before the first frame\n",
        stderr);
    std::abort();
}
