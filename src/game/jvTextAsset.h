// The baked text assets the screens and the records read: loading one through
// the installed host, and the escape the baker writes for a line break.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text asset name; nothing without an installed host with assets, or when
// the asset is missing.
std::optional<std::string> jvLoadTextAsset(const std::string& name);

// The baked files write a line break inside a text as the two characters "\n";
// this turns each of them back into a line feed.
std::string jvDecodeLineBreaks(std::string_view s);
