// The language the texts are shown in.
#pragma once

#include <string>

namespace NS {
// The host system language as a one-letter code: F, G, I, J, S, C, T, else E.
std::string NSLocalizedString(const std::string& key = "", const std::string& comment = "");
// Overrides the language the host reports (the --lang flag); empty clears it.
void setLanguageOverride(const std::string& code);
}  // namespace NS
