// A small HTTP/1.1 server on 127.0.0.1 for tests of the online client: each
// request is handed to a function that says what to answer. One connection
// at a time, closed after each answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// path keeps the query string; bearer is the token alone, empty when no bearer authorization came.
struct StubRequest {
    std::string method, path, body, bearer;
};
struct StubAnswer {
    // Not explicit, so a handler can return just a status, such as 503.
    StubAnswer(int s = 200, std::string b = "{}", std::string h = "", int d = 0)
        : status(s), body(std::move(b)), extraHeaders(std::move(h)), delayMs(d) {}
    int status;
    std::string body;
    std::string extraHeaders;  // "Name: value\r\n" lines
    int delayMs;
};

// The constructor listens and starts one thread, which accepts, reads, calls the handler and
// answers. The handler therefore runs off the test's thread and must guard what it shares with it;
// the class itself shares seen_ under m_ and stop_ as an atomic.
class StubHttpServer {
public:
    using Handler = std::function<StubAnswer(const StubRequest&)>;

    explicit StubHttpServer(Handler h, int port = 0) : handler_(std::move(h)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        // On failure no thread starts and ok() is false; the destructor then has nothing to join
        // or close.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~StubHttpServer() {
        stop_ = true;
        // Join before closing: serve() still polls fd_ until it sees stop_, at most about 50 ms
        // later when idle.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    StubHttpServer(const StubHttpServer&) = delete;
    StubHttpServer& operator=(const StubHttpServer&) = delete;

    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<StubRequest> requests() {
        std::lock_guard<std::mutex> l(m_);
        return seen_;
    }

    // A loopback port nothing listens on (bound, then let go).
    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    // name must be lower case, as only the head is lowered for the search. The leading line break
    // keeps a name from matching inside another one or in the request line.
    static std::string header(const std::string& head, const std::string& name) {
        std::string lower;
        for (char ch : head) lower += char(std::tolower(static_cast<unsigned char>(ch)));
        auto at = lower.find("\r\n" + name + ":");
        if (at == std::string::npos) return "";
        auto start = at + name.size() + 3;
        // For the last header end is npos, and substr then takes the rest of the head.
        auto end = head.find("\r\n", start);
        std::string v = head.substr(start, end - start);
        while (!v.empty() && v.front() == ' ') v.erase(v.begin());
        return v;
    }
    void handle(int c) {
        std::string data;
        char buf[65536];
        size_t headEnd = std::string::npos;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The total bytes to read: a head of 100 bytes with Content-Length 20 gives 100 + 4 + 20 =
        // 124. Without that header atol reads an empty string as 0, and the head alone is enough.
        size_t want = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, size_t(n));
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos)
                    want = headEnd + 4 + size_t(std::atol(header(data.substr(0, headEnd), "content-length").c_str()));
            }
            if (headEnd != std::string::npos && data.size() >= want) break;
        }
        if (headEnd == std::string::npos) return;
        StubRequest r;
        std::string head = data.substr(0, headEnd);
        auto sp = head.find(' ');
        r.method = head.substr(0, sp);
        // For "GET /a/b HTTP/1.1" sp is 3 and the next space 8, so 8 - 3 - 1 = 4 characters from 4
        // on give "/a/b".
        r.path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
        r.body = data.substr(headEnd + 4);
        std::string auth = header(head, "authorization");
        if (auth.rfind("Bearer ", 0) == 0) r.bearer = auth.substr(7);
        {
            // Recorded before the answer goes out, so a client that has its answer finds the
            // request in requests(). The lock ends before the handler, which may call requests()
            // itself.
            std::lock_guard<std::mutex> l(m_);
            seen_.push_back(r);
        }
        StubAnswer a = handler_(r);
        if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: application/json\r\n" +
                          a.extraHeaders + "Content-Length: " + std::to_string(a.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + a.body;
        size_t sent = 0;
        while (sent < out.size()) {
            // send may take only a part, hence the loop. MSG_NOSIGNAL turns a client that hung up
            // into an error return instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<StubRequest> seen_;
};

}  // namespace test_support
