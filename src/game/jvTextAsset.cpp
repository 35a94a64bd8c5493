/*
 * Loading returns the text as the host gives it, so a caller that wants real line breaks runs
 * jvDecodeLineBreaks afterwards.
 */
#include "game/jvTextAsset.h"

#include "host/Host.h"

std::optional<std::string> jvLoadTextAsset(const std::string& name) {
    return host::current().assets->loadText(name);
}

std::string jvDecodeLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the end or before another character is copied unchanged.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}
