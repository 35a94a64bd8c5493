/*
 * Cuts text sources into numbered lines of words and turns single words into range-checked
 * numbers. Callers pass a word back to parseNumber or parseInt together with its line number, so a
 * SourceError can name the exact place. No state is kept between calls.
 */
#include "SourceText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace jvaudio {

// A line of 0 means the problem concerns the whole file, so the number is left out: "a.sfx: cannot
// open" rather than "a.sfx:0: cannot open".
SourceError::SourceError(const std::string& where, int line, const std::string& message)
    : std::runtime_error(line > 0 ? where + ":" + std::to_string(line) + ": " + message
                                  : where + ": " + message) {}

std::vector<SourceLine> splitSource(std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines are dropped, so the numbers match what an editor shows.
        ++number;
        // The cut happens even inside a word: "c#4" leaves only "c".
        if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
        SourceLine line;
        line.number = number;
        std::string word;
        for (char c : raw) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty()) line.words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is emptied explicitly before
                // the next word.
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) line.words.push_back(std::move(word));
        // At least one word remains past this point, so first and last below both exist.
        if (line.words.empty()) continue;
        size_t first = raw.find_first_not_of(" \t\r");
        size_t last = raw.find_last_not_of(" \t\r");
        line.text = std::string(raw.substr(first, last - first + 1));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path.string(), 0, "cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double parseNumber(const std::string& word, double lo, double hi, const std::string& where, int line) {
    double value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // from_chars rejects a leading '+', so it is skipped here.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars stops at the first character it can't use, so "12abc" is caught by ptr. It also
    // accepts "inf" and "nan"; a NaN would slip through the range test below, as both comparisons
    // are false.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        throw SourceError(where, line, "'" + word + "' is not a number");
    if (value < lo || value > hi) {
        std::ostringstream message;
        message << word << " is out of range [" << lo << ", " << hi << "]";
        throw SourceError(where, line, message.str());
    }
    return value;
}

int parseInt(const std::string& word, int lo, int hi, const std::string& where, int line) {
    int value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // "1.5" fails because parsing stops at the '.', and a value too large for int sets ec.
    if (ec != std::errc() || ptr != last)
        throw SourceError(where, line, "'" + word + "' is not a whole number");
    if (value < lo || value > hi)
        throw SourceError(where, line,
                          word + " is out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
    return value;
}

bool isName(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace jvaudio
