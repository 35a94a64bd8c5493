// HTTP through the browser's fetch (emscripten's Fetch API): the browser
// answers on its event loop, between frames; poll() hands the answers over.
#pragma once

#include <deque>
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

    // Called back by the fetch of a request.
    void answer(HttpResponse r, Done done);

private:
    int inFlight_ = 0;
    std::deque<std::pair<HttpResponse, Done>> answered_;
};

}  // namespace host
