// A file read once from start to end, then again at any offset. A regular
// file is read in place; anything else (a pipe, a FIFO, standard input, a
// device) gives its bytes only once, so they are copied into an unnamed
// temporary file as the first pass reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class ReplayableFile {
public:
    ReplayableFile() = default;
    ~ReplayableFile();
    ReplayableFile(const ReplayableFile&) = delete;
    ReplayableFile& operator=(const ReplayableFile&) = delete;

    // Opens path once (a FIFO waits for its writer, as any reader of it does).
    // False with the reason.
    bool open(const std::string& path, std::string& error);
    bool regular() const { return regular_; }
    uint64_t size() const { return size_; }  // of a regular file
    // The first pass: up to n bytes; 0 at the end, -1 with the reason.
    long read(char* buf, size_t n, std::string& error);
    // Up to n bytes at offset of what the first pass has read; 0 past it.
    long readAt(char* buf, size_t n, uint64_t offset);

private:
    int in_ = -1, copy_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;
};

}  // namespace host
