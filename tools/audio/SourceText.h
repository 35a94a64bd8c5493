#pragma once
// Line-oriented reading shared by the audio source formats: '#' starts a
// comment, blank lines are ignored, words are separated by whitespace.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jvaudio {

// A problem in a source file, reported as "file:line: message".
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& where, int line, const std::string& message);
};

struct SourceLine {
    int number = 0;                  // 1-based line number
    std::string text;                // without comment, trimmed
    std::vector<std::string> words;  // text split on whitespace
};

// Non-empty lines of text, comments removed.
std::vector<SourceLine> splitSource(std::string_view text);

std::string readTextFile(const std::filesystem::path& path);

// Parses a whole word as a finite number within [lo, hi].
double parseNumber(const std::string& word, double lo, double hi, const std::string& where, int line);
int parseInt(const std::string& word, int lo, int hi, const std::string& where, int line);

// Names of cues, instruments and patterns: letters, digits and '_'.
bool isName(std::string_view word);

}  // namespace jvaudio
