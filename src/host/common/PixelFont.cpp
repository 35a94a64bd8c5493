/*
 * Indexes the text of a hex bitmap font and turns UTF-8 strings into advances, layout boxes and
 * four-channel pixels. Loading stores the whole text in text_ with a sorted index of its lines;
 * parsed() reads a glyph's bits on first request and caches them in glyphs_, even through const
 * methods. Measuring and rasterizing share the same line splitting and advance(), so a box and its
 * pixels agree in size. A text must be indexed before glyphs are asked for, because indexing also
 * prepares the glyph that stands in for missing ones.
 */
#include "host/common/PixelFont.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/Host.h"

namespace host {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Opening at the end makes tellg() give the size. A short read returns false with out already
// resized, so callers use out only on success.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

// Covers control characters, zero-width marks and the byte order mark. A '\r' that ends the last
// line, with no '\n' after it, is caught here too.
bool zeroWidth(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 ||
           cp == 0xFEFF;
}

// Splits at '\n' (a trailing "\r" is dropped so CRLF texts lay out the same).
std::vector<std::vector<char32_t>> splitLines(const std::string& utf8) {
    // Starting with one line means empty text gives one empty line and "a\n" gives two, so callers
    // can take a maximum over the widths.
    std::vector<std::vector<char32_t>> lines(1);
    for (char32_t cp : PixelFont::decodeUtf8(utf8)) {
        if (cp == '\n') {
            if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
            lines.emplace_back();
        } else {
            lines.back().push_back(cp);
        }
    }
    return lines;
}

}  // namespace

std::vector<char32_t> PixelFont::decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead. E2 96 B6 has length 3 and builds 0x2, 0x96, then 0x25B6.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop, so a sequence cut off by the end of the string never reads past
        // it.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + static_cast<size_t>(k)] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static const char32_t minForLen[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minForLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping just one byte lets decoding pick up at the next valid lead. C0 80, an
            // overlong zero, therefore yields two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

void PixelFont::loadHexText(const std::string& text) {
    text_ = text;
    indexText();
}

void PixelFont::indexText() {
    index_.clear();
    glyphs_.clear();
    // Only each line's code point and length are read here; its bits wait for parsed().
    size_t pos = 0;
    while (pos < text_.size()) {
        size_t end = text_.find('\n', pos);
        if (end == std::string::npos) end = text_.size();
        std::string_view line(text_.data() + pos, end - pos);
        const size_t start = pos;
        pos = end + 1;
        size_t colon = line.find(':');
        // One to six hex digits may stand before the colon, so cp cannot overflow; other lines are
        // skipped.
        if (colon == std::string_view::npos || colon == 0 || colon > 6) continue;
        char32_t cp = 0;
        bool ok = true;
        for (size_t k = 0; k < colon; ++k) {
            int v = hexValue(line[k]);
            if (v < 0) ok = false;
            cp = (cp << 4) | static_cast<char32_t>(std::max(v, 0));
        }
        std::string_view bits = line.substr(colon + 1);
        while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.remove_suffix(1);
        // Sixteen rows take 2 digits each for an 8-pixel glyph, 32 in all, or 4 each for a
        // 16-pixel one, 64 in all.
        if (!ok || (bits.size() != 32 && bits.size() != 64)) continue;
        // The entry holds an offset into text_, not a copy, so text_ must not change without
        // indexing again.
        index_.push_back({cp, static_cast<uint32_t>(start + colon + 1), static_cast<uint32_t>(bits.size())});
    }
    // Unifont comes sorted; a stable sort keeps a repeated code point's lines in file order.
    auto byCp = [](const Line& x, const Line& y) { return x.cp < y.cp; };
    if (!std::is_sorted(index_.begin(), index_.end(), byCp)) std::stable_sort(index_.begin(), index_.end(), byCp);
    glyphCount_ = 0;
    for (size_t i = 0; i < index_.size(); ++i)
        if (i == 0 || index_[i].cp != index_[i - 1].cp) ++glyphCount_;
    // Needs the finished, sorted index, since parsed() searches it. The result is copied into
    // missing_, which thus outlives later clearing of the cache.
    const Glyph& fffd = parsed(0xFFFD);
    if (fffd.width != 0) {
        missing_ = fffd;
    } else {
        missing_ = Glyph{};
        missing_.width = 8;
        // Draws a hollow box: 0x7E00 sets columns 1 to 6 for its top and bottom, 0x4200 only
        // columns 1 and 6 for its sides.
        for (int r = 2; r < 14; ++r) missing_.rows[r] = (r == 2 || r == 13) ? 0x7E00 : 0x4200;
    }
}

const PixelFont::Glyph& PixelFont::parsed(char32_t cp) const {
    auto cached = glyphs_.find(cp);
    if (cached != glyphs_.end()) return cached->second;
    Glyph found;  // width 0: none
    auto [first, last] = std::equal_range(index_.begin(), index_.end(), Line{cp, 0, 0},
                                          [](const Line& x, const Line& y) { return x.cp < y.cp; });
    // The last line of a code point that reads wins, as it would reading the file through.
    for (auto it = last; it != first;) {
        const Line& l = *--it;
        Glyph g;
        g.width = l.len == 32 ? 8 : 16;
        const size_t digitsPerRow = g.width / 4;
        bool ok = true;
        for (size_t r = 0; r < 16 && ok; ++r) {
            uint32_t row = 0;
            for (size_t k = 0; k < digitsPerRow; ++k) {
                int v = hexValue(text_[l.at + r * digitsPerRow + k]);
                if (v < 0) ok = false;
                row = (row << 4) | static_cast<uint32_t>(std::max(v, 0));
            }
            // Narrow rows move to the high byte, so column 0 is bit 0x8000 at either width: digits
            // "18" become 0x1800.
            g.rows[r] = static_cast<uint16_t>(g.width == 8 ? row << 8 : row);
        }
        if (ok) {
            found = g;
            break;
        }
    }
    auto mark = combining_.find(cp);
    if (mark != combining_.end()) {
        found.combining = true;
        found.offset = mark->second;
    }
    // Misses are cached as well, with width 0, so an absent code point is searched for only once.
    return glyphs_.emplace(cp, found).first->second;
}

void PixelFont::loadCombiningText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        char* endp = nullptr;
        unsigned long cp = std::strtoul(line.c_str(), &endp, 16);
        // The hex number must run right up to the colon, or the line is ignored.
        if (endp != line.c_str() + colon) continue;
        long off = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        combining_[static_cast<char32_t>(cp)] = static_cast<int8_t>(std::clamp(off, -16L, 16L));
    }
    // Cached glyphs already carry their combining flag and offset, so they must be parsed again.
    glyphs_.clear();
}

bool PixelFont::load(const std::string& hexPath) {
    combining_.clear();
    std::string text;
    // Reading into a local string keeps the previous text_ and index when the file cannot be read.
    if (!readFile(hexPath, text)) return false;
    size_t slash = hexPath.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : hexPath.substr(0, slash);
    std::string combining;
    if (readFile(dir + "/plane00-combining.txt", combining)) loadCombiningText(combining);
    text_ = std::move(text);
    indexText();
    return !empty();
}

std::string PixelFont::findSystemFont() {
    // A path from the environment is returned without checking that it opens; shared() reports it
    // if loading fails.
    if (const char* env = std::getenv("JOVARIN_UNIFONT"); env && *env) return env;
    for (const char* p : {"/usr/share/unifont/unifont.hex", "/usr/local/share/unifont/unifont.hex"}) {
        std::ifstream in(p);
        if (in) return p;
    }
    return {};
}

const PixelFont& PixelFont::shared(System* log) {
    static PixelFont font;
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a failure is neither retried nor logged again on later calls.
        tried = true;
        std::string path = findSystemFont();
        if (path.empty() || !font.load(path)) {
            font.loadHexText("");  // sets up the fallback glyph
            if (log)
                log->log(path.empty()
                             ? "font: GNU Unifont (unifont.hex) not found; install the unifont package"
                             : "font: cannot read " + path);
        }
    }
    return font;
}

const PixelFont::Glyph& PixelFont::glyph(char32_t cp) const {
    if (zeroWidth(cp)) return control_;
    const Glyph& g = parsed(cp);
    return g.width == 0 ? missing_ : g;
}

int PixelFont::advance(char32_t cp) const {
    const Glyph& g = glyph(cp);
    return g.combining ? 0 : g.width;
}

std::vector<int> PixelFont::lineWidths(const std::string& utf8) const {
    std::vector<int> widths;
    for (const auto& line : splitLines(utf8)) {
        int w = 0;
        for (char32_t cp : line) w += advance(cp);
        widths.push_back(w);
    }
    return widths;
}

TextLayout PixelFont::layout(const std::string& utf8, int fontSize, int alignment) const {
    TextLayout t;
    // Alignment counts three columns, left to right, in three rows, top to bottom; out of range
    // becomes 7, bottom centre.
    if (alignment < 0 || alignment > 8) alignment = 7;
    t.scale = static_cast<float>(std::max(fontSize, 1)) / kGlyphHeight;
    if (utf8.empty()) return t;
    auto widths = lineWidths(utf8);
    t.lines = static_cast<int>(widths.size());
    t.pixelWidth = *std::max_element(widths.begin(), widths.end());
    t.pixelHeight = t.lines * kGlyphHeight;
    t.width = static_cast<float>(t.pixelWidth) * t.scale;
    t.height = static_cast<float>(t.pixelHeight) * t.scale;
    int col = alignment % 3, row = alignment / 3;
    // The box is placed around the origin: 24 font pixels at scale 2 are 48 wide, so a centred
    // column starts at -24.
    t.left = col == 0 ? 0.0f : col == 1 ? -t.width / 2 : -t.width;
    t.bottom = row == 0 ? -t.height : row == 1 ? -t.height / 2 : 0.0f;
    return t;
}

std::vector<uint8_t> PixelFont::rasterize(const std::string& utf8, int alignment, int& w, int& h) const {
    if (alignment < 0 || alignment > 8) alignment = 7;
    auto lines = splitLines(utf8);
    std::vector<int> widths;
    for (const auto& line : lines) {
        int lw = 0;
        for (char32_t cp : line) lw += advance(cp);
        widths.push_back(lw);
    }
    // At least one pixel each way, so empty text gives a single transparent pixel rather than an
    // empty buffer.
    w = std::max(1, *std::max_element(widths.begin(), widths.end()));
    h = utf8.empty() ? 1 : static_cast<int>(lines.size()) * kGlyphHeight;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    if (utf8.empty()) return px;
    int col = alignment % 3;
    for (size_t li = 0; li < lines.size(); ++li) {
        // Each line is aligned within the widest: in a width of 24, an 8-pixel line starts at 0, 8
        // or 16.
        int pen = col == 0 ? 0 : col == 1 ? (w - widths[li]) / 2 : w - widths[li];
        int top = static_cast<int>(li) * kGlyphHeight;
        for (char32_t cp : lines[li]) {
            const Glyph& g = glyph(cp);
            // A mark is drawn relative to the pen, which has already passed its base: after an
            // 8-pixel base, offset -8 puts it back at column 0.
            int x0 = pen + (g.combining ? g.offset : 0);
            for (int r = 0; r < kGlyphHeight; ++r) {
                uint16_t bits = g.rows[static_cast<size_t>(r)];
                if (!bits) continue;
                for (int c = 0; c < g.width; ++c) {
                    if (!(bits & (0x8000u >> c))) continue;
                    int x = x0 + c;
                    // Marks add nothing to the width, so their pixels can fall outside the buffer
                    // and must be clipped.
                    if (x < 0 || x >= w) continue;
                    size_t i =
                        (static_cast<size_t>(top + r) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                    // Only set bits are written, so a mark drawn over its base adds to it and
                    // erases nothing.
                    px[i] = px[i + 1] = px[i + 2] = px[i + 3] = 255;
                }
            }
            pen += g.combining ? 0 : g.width;
        }
    }
    return px;
}

}  // namespace host
