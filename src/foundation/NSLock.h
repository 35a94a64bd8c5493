// A lock object with no state: the runtime runs on one thread.
#pragma once

#include "foundation/NSObject.h"

class NSLock : public NSObject {};
