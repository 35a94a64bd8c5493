/*
 * Makes uniquely named folders: mkdtemp fills in the six X's in place.
 */
#include "TempDir.h"

#include <stdlib.h>

namespace test_support {

std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

}  // namespace test_support
