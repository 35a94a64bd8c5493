/*
 * Forwards random index draws to the current host's random generator.
 */
#include "foundation/NSArray.h"

#include "host/Host.h"

namespace NS {

int randomIndex(int lo, int hiExcl) { return host::current().random->range(lo, hiExcl); }

}  // namespace NS
