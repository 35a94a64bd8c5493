/*
 * Turns the command line into a run of the game and the run into an exit status. A parse that
 * already settles the outcome prints its message and ends there; otherwise the options go to
 * app::run, and an exception escaping it becomes status 70.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "host/common/StdStreams.h"

namespace {

// What went to standard output reached it, or the run fails saying so.
int finishStandardOutput(int code) {
    // Cleared so strerror cannot report a stale error: an earlier write may have failed while this
    // flush succeeds, leaving errno 0.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "jovarin: standard output: could not be written: %s\n",
                 std::strerror(errno ? errno : EBADF));
    return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
    host::guardStandardStreams();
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
