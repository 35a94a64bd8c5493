/*
 * Registers LogNode's two step methods for calls by name.
 */
#include "RuntimeFixture.h"

namespace rt {
JV_SELECTOR_TABLE(LogNode, CCNode) {
    JV_SEL(LogNode, tickA);
    JV_SEL(LogNode, tickB);
}
}  // namespace rt
