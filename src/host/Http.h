// HTTP requests for the online boards, made off the game's frame: send()
// hands a request to the backend's own thread (or the browser's fetch), and
// the answers are delivered by poll(), which the main thread calls between
// frames. The game never waits on one.
#pragma once

#include <functional>
#include <string>

namespace host {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;          // sent as application/json when not empty
    std::string bearer;        // Authorization: Bearer ..., when not empty
    double timeoutSeconds = 20;
};

struct HttpResponse {
    int status = 0;            // 0: no answer (refused, timed out, no network)
    std::string body;
    std::string error;         // why there was no answer
    double retryAfter = -1;    // seconds from Retry-After, -1 when absent
};

class Http {
public:
    virtual ~Http() = default;
    using Done = std::function<void(const HttpResponse&)>;
    // Requests are answered in the order they were sent.
    virtual void send(HttpRequest request, Done done) = 0;
    // Runs the callbacks of the requests answered since the last call, on the
    // calling thread.
    virtual void poll() = 0;
    // Waits at most seconds for every request sent so far, then polls. Only
    // for the last words at quit, never during play.
    virtual void drain(double seconds) = 0;
    // Requests sent whose callbacks have not run yet.
    virtual int outstanding() const = 0;
};

}  // namespace host
