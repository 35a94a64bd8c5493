/*
 * Parses the command line, then prints the parser's message and exits, or runs the game.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseCommandLine(args);
    // A negative exit code means carry on; 0 prints to stdout, others to stderr.
    if (parsed.exitCode >= 0) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        if (!parsed.message.empty() && parsed.message.back() != '\n')
            std::fputc('\n', parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    try {
        return app::run(parsed.options);
    } catch (const std::exception& e) {
        // NSException lands here too, being a std::runtime_error.
        std::fprintf(stderr, "jovarin: fatal: %s\n", e.what());
        return 70;
    }
}
