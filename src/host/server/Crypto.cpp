/*
 * Produces lowercase hex strings for the server: the SHA-256 digest of a text, and tokens made
 * from 32 bytes of the operating system's randomness, 64 digits each.
 */
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "host/server/Server.h"

namespace server {

namespace {
std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}
}  // namespace

std::string sha256Hex(const std::string& s) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(s.data(), s.size(), md, &len, EVP_sha256(), nullptr) != 1) throw std::runtime_error("sha256");
    return hex(md, len);
}

std::string randomToken() {
    unsigned char b[32];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so it is called
    // until the buffer is full; other failures throw rather than yield a weaker token.
    while (got < sizeof b) {
        ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no randomness from the OS");
        got += static_cast<size_t>(n);
    }
    return hex(b, sizeof b);
}

}  // namespace server
