/*
 * Copies parsed XML into plain trees, and unpacks gzip, zlib and zstd data into buffers the caller
 * has already sized. The XML path parses with tinyxml2 and then deep-copies from the root down, so
 * nothing returned points into the parser's document. The unpacking functions share one contract:
 * the size of out is the limit and is not changed, and the result is the number of bytes written,
 * with 0 for failure. Data that unpacks to nothing gives 0 as well.
 */
#include "host/Decoders.h"

#include <tinyxml2.h>
#include <zlib.h>
#ifdef JOVARIN_HAS_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cstring>

namespace host {

// The pointer belongs to this element and lasts only while its attributes stay unchanged. Null
// means no such attribute; an attribute with an empty value gives an empty string instead.
const char* XmlElement::attribute(const char* attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName) return value.c_str();
    return nullptr;
}

namespace {

XmlElement copyElement(const tinyxml2::XMLElement* e) {
    XmlElement out;
    out.name = e->Name();
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        out.attributes.emplace_back(a->Name(), a->Value());
    // GetText is null unless the element opens with text, so text that follows a child element is
    // not copied.
    if (const char* t = e->GetText()) out.text = t;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        out.children.push_back(copyElement(c));
    return out;
}

}  // namespace

XmlDocument parseXml(const std::string& text) {
    XmlDocument result;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        result.error = doc.ErrorStr() ? doc.ErrorStr() : "?";
        return result;
    }
    result.parsed = true;
    if (const tinyxml2::XMLElement* root = doc.RootElement()) result.root = copyElement(root);
    return result;
}

namespace {

// windowBits 15 + 16 asks for a gzip member, 15 for a zlib stream.
size_t inflateInto(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out, int windowBits) {
    if (!in || inLength == 0 || out.empty()) return 0;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, windowBits) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(inLength, 0x7fffffff));
    size_t written = 0;
    int rc = Z_OK;
    uint8_t chunk[1024];
    // Inflate in chunks so that a stream producing more than the buffer holds
    // is refused without ever growing memory.
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t got = sizeof chunk - zs.avail_out;
        // Checked before the copy: with an out of 1500 bytes the first 1024 fit, but a second full
        // chunk would make 2048 and is refused.
        if (written + got > out.size()) {
            rc = Z_BUF_ERROR;
            break;
        }
        std::memcpy(out.data() + written, chunk, got);
        written += got;
        if (got == 0 && rc == Z_OK && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    // After a failure out may already hold the first chunks, so its contents count only up to the
    // returned length.
    return rc == Z_STREAM_END ? written : 0;
}

}  // namespace

size_t gunzip(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out) {
    return inflateInto(in, inLength, out, 15 + 16);
}

size_t unzlib(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out) {
    return inflateInto(in, inLength, out, 15);
}

#ifdef JOVARIN_HAS_ZSTD
size_t unzstd(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out) {
    if (!in || inLength == 0 || out.empty()) return 0;
    ZSTD_DStream* zs = ZSTD_createDStream();
    if (!zs) return 0;
    ZSTD_inBuffer src{in, inLength, 0};
    ZSTD_outBuffer dst{out.data(), out.size(), 0};
    size_t rc = 1;
    // A frame that would decode past out stops with the buffer full and rc > 0.
    while (rc != 0) {
        size_t before = dst.pos;
        rc = ZSTD_decompressStream(zs, &dst, &src);
        if (ZSTD_isError(rc)) break;
        // Two ways of being stuck end here: out has no room left, or a call wrote nothing with all
        // the input read, which is a truncated frame. Asking again would bring nothing.
        if (rc != 0 && (dst.pos == dst.size || (dst.pos == before && src.pos == src.size))) {
            rc = 1;
            break;
        }
    }
    ZSTD_freeDStream(zs);
    return rc == 0 ? dst.pos : 0;
}
bool zstdAvailable() { return true; }
#else
// Built without zstd, every frame reads as a failure; zstdAvailable tells that case apart.
size_t unzstd(const uint8_t*, size_t, std::vector<uint8_t>&) { return 0; }
bool zstdAvailable() { return false; }
#endif

}  // namespace host
