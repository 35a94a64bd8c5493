// A boxed int, for the few runtime records that hold numbers as objects.
#pragma once

#include "foundation/NSObject.h"

class NSNumber : public NSObject {
public:
    int value = 0;
    static Ref<NSNumber> alloc() { return makeRef<NSNumber>(); }
    static Ref<NSNumber> numberWithInt(int v) {
        auto n = alloc();
        n->value = v;
        return n;
    }
};
