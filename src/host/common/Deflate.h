// Raw DEFLATE (RFC 1951) both ways, for data that travels as text (replay
// links). Backends share it; zlib stays behind this header.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

std::string deflateRaw(const std::string& bytes);
// Null for a damaged stream or one that inflates past maxOut bytes.
std::optional<std::string> inflateRaw(const std::string& bytes, size_t maxOut);
// The same, telling a stream that would pass maxOut (tooLarge) from a damaged one.
std::optional<std::string> inflateRaw(const std::string& bytes, size_t maxOut, bool& tooLarge);

}  // namespace host
