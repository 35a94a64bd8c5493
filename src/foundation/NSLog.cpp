/*
 * Forwards each message unchanged to the current host's system log.
 */
#include "foundation/NSLog.h"

#include "host/Host.h"

namespace NS {

void NSLog(const std::string& message) { host::current().system->log(message); }

}  // namespace NS
