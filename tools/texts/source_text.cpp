/*
 * Turns hand-written text sources into sections of key and text pairs, and measures decoded text
 * for display. The parser walks the input line by line, checks the bytes of each line with the
 * UTF-8 decoder, then cuts key and text from those same bytes. A bad line is reported to the
 * shared problem list and skipped, so one run can show several mistakes. The result is false if
 * any line was refused, though the good lines still sit in the output.
 */
#include "source_text.h"

namespace texts {

void Problems::add(const std::string& path, int line, const std::string& message) {
    list_.push_back(path + ":" + std::to_string(line) + ": " + message);
}

bool decodeUtf8(std::string_view bytes, std::u32string& out) {
    out.clear();
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, since a sequence cut off at the end would
        // index past the view.
        if (i + len > bytes.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // min is the smallest value that needs this many bytes, which refuses overlong forms: C0
        // 80 decodes to 0, below 0x80. C3 A9 passes, as (3 << 6) | 0x29 gives 0xE9.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

std::u32string toU32(std::string_view utf8) {
    std::u32string out;
    // The decoder's result is dropped, so malformed input would yield just the characters before
    // the bad sequence.
    decodeUtf8(utf8, out);
    return out;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Characters a text must not carry into the baked files.
const char* badCharacter(char32_t cp) {
    // Tab is tested ahead of the control range, which would also match it, so it keeps its own
    // message.
    if (cp == '\t') return "tab inside a text";
    if (cp == '\\') return "backslash (reserved for the line-break escape)";
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return "control character";
    if (cp >= 0x0300 && cp <= 0x036F) return "combining mark (write the precomposed letter)";
    if (cp == 0xFEFF) return "byte order mark inside a text";
    return nullptr;
}

}  // namespace

bool parseSource(const std::string& path, std::string_view bytes, SourceFile& out, Problems& problems) {
    out = SourceFile{path, {}};
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

    bool ok = true;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        std::u32string decoded;
        // Decoding comes before the comment test, so bad bytes in a '#' line are reported too.
        if (!decodeUtf8(raw, decoded)) {
            problems.add(path, lineNo, "invalid UTF-8");
            ok = false;
            continue;
        }
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;

        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                problems.add(path, lineNo, "malformed section header");
                ok = false;
                continue;
            }
            out.sections.push_back(Section{std::string(trim(line.substr(1, line.size() - 2))), lineNo, {}});
            continue;
        }
        if (out.sections.empty()) {
            problems.add(path, lineNo, "text before the first [section]");
            ok = false;
            continue;
        }

        size_t keyEnd = 0;
        while (keyEnd < line.size() && !isSpace(line[keyEnd])) ++keyEnd;
        const std::string key(line.substr(0, keyEnd));
        // A bare key leaves keyEnd at line.size(), where substr still gives an empty view, so the
        // text is empty.
        const std::string text(trim(line.substr(keyEnd)));
        bool clean = true;
        for (char32_t cp : toU32(text)) {
            if (const char* why = badCharacter(cp)) {
                problems.add(path, lineNo, why);
                clean = false;
                // One report per line; the first bad character already drops the entry.
                break;
            }
        }
        if (!clean) {
            ok = false;
            continue;
        }
        out.sections.back().entries.push_back(Entry{key, text, lineNo});
    }
    return ok;
}

int estimatedLabelWidth(std::u32string_view text) {
    constexpr int kHalf = 9;  // font size 18
    constexpr int kFull = 18;
    int width = 0;
    for (char32_t cp : text) {
        const bool narrow = cp < 0x0250 || (cp >= 0x0370 && cp < 0x0530);
        // "OK" gives 9 + 9 = 18, two kana give 36.
        width += narrow ? kHalf : kFull;
    }
    return width;
}

bool isBitmapFontText(std::u32string_view text) {
    // An empty text passes, as no character fails. "OK!" is accepted, "Ok" is not.
    for (char32_t cp : text) {
        const bool ok = (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == ' ' || cp == '!' ||
                        cp == '?' || cp == '.' || cp == ',' || cp == '\'';
        if (!ok) return false;
    }
    return true;
}

}  // namespace texts
