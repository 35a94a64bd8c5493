// The root node the director runs.
#pragma once

#include "runtime/CCNode.h"

namespace Scene2D {

class CCScene : public CCNode {
public:
    static Ref<CCScene> node();
    static Ref<CCScene> alloc() { return makeRef<CCScene>(); }

    // Relative anchor point off, anchor (0.5, 0.5), content size = winSize().
    CCScene* init() override;
    // A scene that stands between two others (the transitions answer true): the
    // director neither exits the scene before it nor enters the scene after it.
    virtual bool isTransition() const { return false; }
};

}  // namespace Scene2D
