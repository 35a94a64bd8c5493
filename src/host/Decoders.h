// Readers for the formats the content is stored in: XML (the tile maps) and
// gzip, zlib or Zstandard (their layer data). Declared here and implemented once, for every
// backend, in host/common/, so the layers above include no library headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    // The text of the element's first child node when that node is text (as in
    // <data>...</data>); empty when the first child is an element or a comment.
    std::optional<std::string> text;
    std::vector<XmlElement> children;  // child elements, in document order

    // The value of the first attribute so named, or null.
    const char* attribute(const char* attributeName) const;
};

struct XmlDocument {
    bool parsed = false;
    std::string error;               // why parsing failed, when it did
    std::optional<XmlElement> root;  // the first top-level element
};

XmlDocument parseXml(const std::string& text);

// Gunzips one gzip member from in into out, a fixed-size buffer: the number of
// bytes written, 0 for a corrupt or truncated stream or one larger than out.
// Bytes after the member's end are ignored.
size_t gunzip(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out);
// The same for one zlib (RFC 1950) stream.
size_t unzlib(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out);
// The same for one Zstandard frame. False from zstdAvailable() where the build
// has no libzstd (the browser), and then unzstd always gives 0.
size_t unzstd(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out);
bool zstdAvailable();

}  // namespace host
