/*
 * Runs the verifier program on one link in a child process and turns how that process ended into
 * an Outcome. The link goes to a temporary file, the child sets its own limits before it becomes
 * the verifier, and the parent collects both output streams until they close or the wall clock
 * deadline passes. A refusal, or output or time beyond the limits, is Rejected and ends the run; a
 * failure to start or a crash stays Retry, the value an Outcome starts with.
 */
#include "host/server/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace server {

namespace {
// In bytes (8 MiB), for each of the two streams by itself.
constexpr size_t kMaxOutput = 8u << 20;

std::string firstLine(const std::string& s) {
    std::string line = s.substr(0, s.find('\n'));
    if (line.size() > 300) line.resize(300);
    return line;
}

bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

std::string selfDirectory() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

Outcome runVerifier(const VerifierLimits& limits, const std::string& link) {
    Outcome out;
    // Links can be long: the verifier takes them from a file.
    std::string tmpl = (std::filesystem::temp_directory_path() / "jovarin-link-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        out.reason = "cannot write the link for the verifier";
        return out;
    }
    std::string path(name.data());
    bool written = writeAll(fd, link);
    ::close(fd);
    // Removes the file on each return from here on. The child leaves by execv or _exit, which run
    // no destructors, so the verifier still finds it.
    struct Unlink {
        std::string p;
        ~Unlink() { ::unlink(p.c_str()); }
    } unlinkLater{path};
    if (!written) {
        out.reason = "cannot write the link for the verifier";
        return out;
    }

    // Close-on-exec keeps these ends out of programs started by other threads; a stray copy of a
    // write end would keep the reader from seeing the end of the output. The copies dup2 makes
    // below lack the flag.
    int so[2], se[2];
    if (::pipe2(so, O_CLOEXEC) != 0) return out;
    if (::pipe2(se, O_CLOEXEC) != 0) {
        ::close(so[0]);
        ::close(so[1]);
        return out;
    }
    // Built before the fork, because in a threaded process the child should not allocate memory
    // between fork and exec.
    std::string frames = std::to_string(limits.maxFrames);
    std::vector<std::string> args = {limits.command, "--verify", path, "--max-frames", frames};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) {
        for (int f : {so[0], so[1], se[0], se[1]}) ::close(f);
        out.reason = "cannot start the verifier";
        return out;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        // A replay whose server is gone has no one to tell.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // With 60 seconds, SIGXCPU comes at 60 and is reported below as out of time; SIGKILL
        // follows at 61 if the process survives it.
        rlimit cpu{static_cast<rlim_t>(limits.seconds), static_cast<rlim_t>(limits.seconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (limits.memoryMb > 0) {
            rlim_t bytes = static_cast<rlim_t>(limits.memoryMb) << 20;
            rlimit as{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &as);
        }
        rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::dup2(so[1], 1);
        ::dup2(se[1], 2);
        ::execv(argv[0], argv.data());
        const char msg[] = "cannot run the verifier\n";
        (void)!::write(2, msg, sizeof msg - 1);
        ::_exit(127);
    }
    ::close(so[1]);
    ::close(se[1]);

    std::string sout, serr;
    // Catches a child that waits without using processor time: a limit of 60 seconds allows 125 on
    // the clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * limits.seconds + 5);
    bool timedOut = false, tooLarge = false;
    pollfd fds[2] = {{so[0], POLLIN, 0}, {se[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        int n = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read too, since output may still be in the pipe; poll skips an entry
            // whose fd is -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            std::string& dst = i == 0 ? sout : serr;
            if (dst.size() + static_cast<size_t>(got) > kMaxOutput) {
                tooLarge = true;
                open = 0;
                break;
            }
            dst.append(buf, static_cast<size_t>(got));
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // The group kill reaches processes the verifier started; the second reaches the child itself
    // if its group was not yet made.
    if (timedOut || tooLarge) ::kill(-pid, SIGKILL), ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    if (timedOut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU))) {
        out.kind = Outcome::Rejected;
        out.reason = "the replay ran out of time";
        return out;
    }
    if (tooLarge) {
        out.kind = Outcome::Rejected;
        out.reason = "the verifier's answer is too large";
        return out;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        auto j = nlohmann::json::parse(sout, nullptr, false);
        // Exit status 0 is not enough: an empty or cut-off answer, or an object without ok, is
        // tried again.
        if (!j.is_object() || j.value("ok", false) != true) {
            out.kind = Outcome::Retry;
            out.reason = "the verifier's answer does not read";
            return out;
        }
        out.kind = Outcome::Verified;
        out.result = std::move(j);
        return out;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        out.kind = Outcome::Rejected;
        out.reason = firstLine(serr);
        if (out.reason.empty()) out.reason = "the replay was refused";
        return out;
    }
    // An internal failure or a crash (memory, a signal from outside): try again.
    out.kind = Outcome::Retry;
    // The attempts limit in Store::claim keeps such retries from going on without end.
    out.reason = WIFSIGNALED(status) ? "the verifier stopped on signal " + std::to_string(WTERMSIG(status))
                                     : "the verifier failed: " + firstLine(serr);
    return out;
}

}  // namespace server
