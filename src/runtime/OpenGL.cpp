/*
 * Joins format and param end to end and logs the result.
 */
#include "runtime/OpenGL.h"

#include "foundation/NSLog.h"

namespace OpenGL {

void GL::REPORT_ERROR(const std::string& format, const std::string& param) { NS::NSLog(format + param); }

}  // namespace OpenGL
