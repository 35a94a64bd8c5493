/*
 * Parses a whole JSON text into a tree of JsonValue by recursive descent, and quotes strings for
 * writing. JsonValue::parse gives the text to a JsonParser, whose one index moves forward through
 * it: a reader leaves the index just past what it took, or returns false, which ends the entire
 * parse. Reading the tree reports no errors, as a missing member or a wrong type yields a shared
 * null or the caller's default. Callers can therefore chain lookups and test only the final value.
 */
#include "records/MiniJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace records {

namespace {
// One null for the whole program, so lookups can return a reference that outlives the call; a
// chain such as v["a"]["b"] on a number ends here.
const JsonValue& nullValue() {
    static const JsonValue v;
    return v;
}
}  // namespace

class JsonParser {
public:
    explicit JsonParser(const std::string& s) : s_(s) {}

    // Only white space may follow the value, so "1 2" is refused although it starts with a valid
    // number.
    bool document(JsonValue& out) {
        if (!value(out, 0)) return false;
        space();
        return i_ == s_.size();
    }

private:
    static constexpr int kMaxDepth = 32;

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    bool value(JsonValue& out, int depth) {
        // The outermost value has depth 0 and each array or object adds one. A value at depth 33
        // is refused, which bounds the recursion and so the stack a hostile nesting could use.
        if (depth > kMaxDepth) return false;
        space();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type_ = JsonValue::Type::String;
            return string(out.string_);
        }
        if (literal("true")) {
            out.type_ = JsonValue::Type::Bool;
            out.bool_ = true;
            return true;
        }
        // Sets only the type and relies on bool_ being false already, as the null case below
        // relies on the default type. Callers must pass a freshly made JsonValue.
        if (literal("false")) {
            out.type_ = JsonValue::Type::Bool;
            return true;
        }
        if (literal("null")) return true;
        return number(out);
    }
    bool number(JsonValue& out) {
        size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        bool digits = false;
        while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.' || s_[i_] == 'e' ||
                                  s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-')) {
            digits = true;
            ++i_;
        }
        if (!digits) return false;
        std::string piece = s_.substr(start, i_ - start);
        char* end = nullptr;
        double v = std::strtod(piece.c_str(), &end);
        // The loop above only gathers characters; strtod decides whether they form a number. It
        // must use the whole piece, so "1.2.3" fails at ".3", and "1e999" fails because it
        // overflows to infinity.
        if (!end || *end != '\0' || !std::isfinite(v)) return false;
        out.type_ = JsonValue::Type::Number;
        out.number_ = v;
        return true;
    }
    // Appends one code point as one to four bytes: 0xE9 becomes C3 A9, its top bits in the lead
    // byte and its low six in the next.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned& cp) {
        if (i_ + 4 > s_.size()) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char h = s_[i_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') cp |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f') cp |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') cp |= unsigned(h - 'A' + 10);
            else return false;
        }
        return true;
    }
    bool string(std::string& out) {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            // Raw control characters must be escaped in JSON. Without the cast, a signed char
            // would make the bytes of UTF-8 text negative and have them refused here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    // A high surrogate followed by another escape is one character in two halves:
                    // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second half
                    // must lie in DC00 to DFFF.
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
                        i_ += 2;
                        unsigned lo = 0;
                        if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    utf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
    bool array(JsonValue& out, int depth) {
        ++i_;
        out.type_ = JsonValue::Type::Array;
        space();
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!value(item, depth + 1)) return false;
            out.items_.push_back(std::move(item));
            space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') {
                // After a comma the loop demands another value, so "[1,]" fails.
                ++i_;
                continue;
            }
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            return false;
        }
    }
    bool object(JsonValue& out, int depth) {
        ++i_;
        out.type_ = JsonValue::Type::Object;
        space();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (i_ >= s_.size() || s_[i_] != '"') return false;
            std::string key;
            if (!string(key)) return false;
            space();
            if (i_ >= s_.size() || s_[i_] != ':') return false;
            ++i_;
            JsonValue item;
            if (!value(item, depth + 1)) return false;
            // A repeated key keeps its last value, and the map orders members by key, not by their
            // place in the text.
            out.members_[key] = std::move(item);
            space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (s_[i_] == '}') {
                ++i_;
                return true;
            }
            return false;
        }
    }

    // Refers to the caller's text, which must outlive the parser.
    const std::string& s_;
    size_t i_ = 0;
};

const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (type_ != Type::Object) return nullValue();
    auto it = members_.find(key);
    return it == members_.end() ? nullValue() : it->second;
}

const JsonValue& JsonValue::at(size_t i) const {
    return type_ == Type::Array && i < items_.size() ? items_[i] : nullValue();
}

long long JsonValue::integer(long long def) const {
    // The limit lies below 2^63 (about 9.22e18), so the cast cannot overflow. The cast drops the
    // fraction: 2.9 gives 2 and -2.9 gives -2.
    if (type_ != Type::Number || std::fabs(number_) > 9.0e18) return def;
    return static_cast<long long>(number_);
}

std::string JsonValue::text(const std::string& def) const {
    if (type_ == Type::String) return string_;
    // A whole number such as 7.0 reads as "7", so identifiers sent as numbers work too; 7.5 gives
    // def.
    if (type_ == Type::Number && std::fabs(number_) < 9.0e18 && number_ == std::floor(number_))
        return std::to_string(static_cast<long long>(number_));
    return def;
}

std::optional<JsonValue> JsonValue::parse(const std::string& text) {
    JsonValue v;
    JsonParser p(text);
    if (!p.document(v)) return std::nullopt;
    return v;
}

std::string jsonQuote(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        } else {
            o += char(c);
        }
    }
    return o + "\"";
}

}  // namespace records
