#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

namespace {

// Standard streams closed by whoever started the game each get a stand-in,
// so no file opened later takes their number (a state dump or a log line
// would land inside it). Standard output's stand-in refuses writes, so
// printing to it fails and is reported.
void standInForClosedStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int nul = open("/dev/null", fd == 1 ? O_RDONLY : O_RDWR);
        if (nul >= 0 && nul != fd) {
            dup2(nul, fd);
            close(nul);
        }
    }
}

// What went to standard output reached it, or the run fails saying so.
int finishStandardOutput(int code) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "jovarin: standard output: could not be written: %s\n",
                 std::strerror(errno ? errno : EBADF));
    return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
    standInForClosedStreams();
    // A reader that went away fails the write (reported), rather than killing the game unsaved.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseCommandLine(args);
    if (parsed.exitCode >= 0) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        if (!parsed.message.empty() && parsed.message.back() != '\n')
            std::fputc('\n', parsed.exitCode == 0 ? stdout : stderr);
        return finishStandardOutput(parsed.exitCode);
    }
    try {
        return finishStandardOutput(app::run(parsed.options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jovarin: fatal: %s\n", e.what());
        return 70;
    }
}
