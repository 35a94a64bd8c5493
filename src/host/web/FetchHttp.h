// HTTP through the browser's fetch: the browser answers on its event loop,
// between frames; poll() hands the answers over. Small request bodies go with
// keepalive, so an upload sent as the page closes still reaches the server.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "host/Http.h"

namespace host {

class FetchHttp : public Http {
public:
    FetchHttp();
    ~FetchHttp() override;
    FetchHttp(const FetchHttp&) = delete;
    FetchHttp& operator=(const FetchHttp&) = delete;

    void send(HttpRequest request, Done done) override;
    void poll() override;
    // The page cannot wait: what is not answered yet stays queued in the store.
    void drain(double) override { poll(); }
    int outstanding() const override { return inFlight_ + int(answered_.size()); }

    // Called back when the browser has the answer of a request.
    void answer(HttpResponse r, Done done);

    // What runs when the page is hidden or left (the page calls
    // jovarin_online_leaving()); empty for nothing.
    static void setPageLeaving(std::function<void()> f);

private:
    int inFlight_ = 0;
    std::deque<std::pair<HttpResponse, Done>> answered_;
};

}  // namespace host
