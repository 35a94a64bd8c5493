/*
 * Opens a path for one sequential pass by read, which also appends each chunk to copy_ when the
 * input is not a regular file. readAt then serves from copy_ if there is one, else from in_. Call
 * open first, and read the part wanted before asking readAt for it.
 */
#include "host/common/ReplayableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// An unnamed file in the temporary folder.
int temporaryFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/jovarin-copy-XXXXXX";
    const int fd = ::mkstemp(name.data());
    // The open descriptor keeps the unlinked file alive; its space is freed once that is closed,
    // even if the process dies.
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace

ReplayableFile::~ReplayableFile() {
    if (in_ >= 0) ::close(in_);
    if (copy_ >= 0) ::close(copy_);
}

bool ReplayableFile::open(const std::string& path, std::string& error) {
    in_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_ < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // If fstat fails the input counts as not regular and is copied.
    regular_ = ::fstat(in_, &st) == 0 && S_ISREG(st.st_mode);
    size_ = regular_ ? static_cast<uint64_t>(st.st_size) : 0;
    if (regular_) return true;
    copy_ = temporaryFile();
    if (copy_ < 0) {
        error = std::string("cannot be copied for reading: ") + std::strerror(errno);
        return false;
    }
    return true;
}

long ReplayableFile::read(char* buf, size_t n, std::string& error) {
    ssize_t got;
    do got = ::read(in_, buf, n);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return -1;
    }
    // A write may be short: if 1000 of 4096 bytes land, the next starts at buf + 1000. Without a
    // copy the loop is skipped.
    for (ssize_t done = 0; copy_ >= 0 && done < got;) {
        const ssize_t w = ::write(copy_, buf + done, static_cast<size_t>(got - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = std::string("cannot be copied for reading: ") + std::strerror(errno ? errno : ENOSPC);
            return -1;
        }
        done += w;
    }
    return static_cast<long>(got);
}

long ReplayableFile::readAt(char* buf, size_t n, uint64_t offset) {
    const int fd = copy_ >= 0 ? copy_ : in_;
    ssize_t got;
    // pread leaves the file offset alone, so the first pass keeps its place.
    do got = ::pread(fd, buf, n, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    return got < 0 ? 0 : static_cast<long>(got);
}

}  // namespace host
