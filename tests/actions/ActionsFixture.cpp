/*
 * Makes Callee's three ping methods callable by selector name.
 */
#include "ActionsFixture.h"

namespace actions_test {

JV_SELECTOR_TABLE(Callee, CCNode) {
    JV_SEL(Callee, ping);
    JV_SEL(Callee, pingNode);
    JV_SEL(Callee, pingArgs);
}

}  // namespace actions_test
