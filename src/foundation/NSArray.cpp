#include "foundation/NSArray.h"

#include "host/Host.h"

namespace NS {

int randomIndex(int lo, int hiExcl) {
    if (!host::installed() || !host::current().random) return lo;
    return host::current().random->range(lo, hiExcl);
}

}  // namespace NS
