// Reading the hand-written text sources: sections of "key text" lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace texts {

struct Entry {
    std::string key;
    std::string text;  // may be empty: a bare key
    int line = 0;
};

struct Section {
    std::string name;
    int line = 0;
    std::vector<Entry> entries;
};

struct SourceFile {
    std::string path;
    std::vector<Section> sections;
};

// Collects "path:line: message" diagnostics; a bake writes nothing if any exist.
class Problems {
public:
    void add(const std::string& path, int line, const std::string& message);
    bool empty() const { return list_.empty(); }
    const std::vector<std::string>& list() const { return list_; }

private:
    std::vector<std::string> list_;
};

// Decodes strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
// Returns false at the first bad sequence.
bool decodeUtf8(std::string_view bytes, std::u32string& out);

// Parses a source: '#' comments and blank lines are skipped, "[name]" opens a
// section, any other line is a key, whitespace, then the text. CRLF, a leading
// BOM and trailing whitespace are normalised away. Bad encoding, control
// characters, tabs or backslashes inside a text and combining marks are
// reported (texts must be precomposed so every renderer shows them alike).
bool parseSource(const std::string& path, std::string_view bytes, SourceFile& out, Problems& problems);

// Rough on-screen width of a system-font line at size 18: Latin, Greek and
// Cyrillic letters take half an em, everything else (kana, ideographs,
// full-width and general punctuation) a full em.
int estimatedLabelWidth(std::u32string_view text);

// True when every character has a glyph in the game's bitmap font
// (capitals, digits, space and ! ? . , ').
bool isBitmapFontText(std::u32string_view text);

std::u32string toU32(std::string_view utf8);  // input already validated

}  // namespace texts
