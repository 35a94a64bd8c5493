// HTTP over libcurl (opened at run time) on a thread of its own; answers wait
// for poll().
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "host/Http.h"

namespace host {

class CurlHttp : public Http {
public:
    // Whether libcurl could be opened; if not, why (one line). Without it
    // every request is answered with that error.
    static bool available(std::string* why = nullptr);

    CurlHttp();
    // Stops the thread; a request in flight is abandoned, its callback never runs.
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void send(HttpRequest request, Done done) override;
    void poll() override;
    void drain(double seconds) override;
    int outstanding() const override;

private:
    void work();
    static HttpResponse perform(const HttpRequest& r, const std::atomic<bool>& stopping);

    mutable std::mutex m_;
    std::condition_variable wake_, answered_;
    std::deque<std::pair<HttpRequest, Done>> todo_;
    std::deque<std::pair<HttpResponse, Done>> done_;
    int busy_ = 0;  // taken by the thread, not yet answered
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace host
