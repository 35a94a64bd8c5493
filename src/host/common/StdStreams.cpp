/*
 * Fills closed descriptors 0 to 2 with /dev/null, opening 1 read-only so its access mode gives it
 * away later.
 */
#include "host/common/StdStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int nul = open("/dev/null", fd == 1 ? O_RDONLY : O_RDWR);
        // open returns the lowest free number, normally fd itself, which must then stay open.
        if (nul >= 0 && nul != fd) {
            dup2(nul, fd);
            close(nul);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardOutputWritable() {
    const int flags = fcntl(1, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace host
