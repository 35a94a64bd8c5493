/*
 * Builds class name and address strings from run-time type information and the pointer value.
 */
#include "runtime/ccDebugText.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace Scene2D {

std::string ccClassName(const NSObject* o) {
    const char* mangled = typeid(*o).name();
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : mangled;
    // The demangler allocates its result with malloc; name already holds a copy.
    std::free(d);
    const std::string ns = "Scene2D::";
    if (name.rfind(ns, 0) == 0) name = name.substr(ns.size());
    return name;
}

std::string ccAddress(const NSObject* o) {
    char buf[16];
    // Keeps the low 32 bits, so 0x7F1234567890 prints as 34567890.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(o)));
    return buf;
}

}  // namespace Scene2D
