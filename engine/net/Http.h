#pragma once
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct HttpResponse {
    bool ok = false;   // a 2xx answer arrived
    int status = 0;    // HTTP status, 0 when no answer came
    std::string body;  // empty on any failure
    std::string error; // why it failed
};

// One GET in flight; done once its answer has been delivered on the game thread.
class HttpRequest final : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    const HttpResponse& response() const { return m_response; }

private:
    friend void pumpHttp();
    friend std::shared_ptr<HttpRequest> httpGet(std::string, std::function<void(const HttpResponse&)>, float);
    bool m_done = false;
    HttpResponse m_response;
    std::function<void(const HttpResponse&)> m_onDone;
};

// Does the network work on its own threads; `done` may be called from any thread.
class HttpBackend {
public:
    virtual ~HttpBackend() = default;
    virtual void get(const std::string& url, float timeoutSeconds,
                     std::function<void(HttpResponse)> done) = 0;
};
// Without an installed backend every request fails with "no network".
void setHttpBackend(std::unique_ptr<HttpBackend> backend);

// Starts a GET of an http:// or https:// address. The answer (or the failure, with an empty body) is
// delivered on the game thread by pumpHttp() (the frame loop's Input phase runs it): the request is
// done and onDone runs. `co_await waitFor(request)` in a routine waits for it. Other addresses fail at
// once (delivered the same way).
std::shared_ptr<HttpRequest> httpGet(std::string url, std::function<void(const HttpResponse&)> onDone = {},
                                     float timeoutSeconds = 10.0f);
void pumpHttp();
size_t httpRequestsInFlight();

// Opening addresses in the browser or mail program is engine::openUrl (engine/core/OpenUrl.h).

} // namespace engine
