/*
 * Starts GET requests and hands back their results through a queue. A backend thread or an
 * immediate failure puts a Finished entry in the queue, and pumpHttp() later moves it into the
 * request and runs the callback.
 */
#include "engine/net/Http.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct Finished {
    std::shared_ptr<HttpRequest> request;
    HttpResponse response;
};

struct NetState {
    std::mutex mutex;
    std::deque<Finished> finished; // guarded by mutex
    // Not covered by the mutex, so httpGet, pumpHttp and httpRequestsInFlight must run on one
    // thread.
    std::vector<std::shared_ptr<HttpRequest>> inFlight;
    std::unique_ptr<HttpBackend> backend;
};

NetState& net() {
    static NetState* s = [] {
        auto* st = new NetState(); // worker threads may still report during exit
        world().addPhaseHook(FramePhase::Input, [] { pumpHttp(); });
        return st;
    }();
    return *s;
}

bool hasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

bool cleanText(std::string_view url) {
    return !url.empty() && std::none_of(url.begin(), url.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

} // namespace

void setHttpBackend(std::unique_ptr<HttpBackend> backend) {
    net().backend = std::move(backend);
}

std::shared_ptr<HttpRequest> httpGet(std::string url, std::function<void(const HttpResponse&)> onDone,
                                     float timeoutSeconds) {
    NetState& s = net();
    auto req = std::make_shared<HttpRequest>();
    req->m_onDone = std::move(onDone);
    s.inFlight.push_back(req);
    // Queues the failure instead of calling onDone, so the callback never runs inside httpGet.
    auto fail = [&](std::string why) {
        HttpResponse r;
        r.error = std::move(why);
        std::lock_guard lock(s.mutex);
        s.finished.push_back({req, std::move(r)});
    };
    if (!cleanText(url) || !(hasScheme(url, "http://") || hasScheme(url, "https://"))) {
        fail("refused address (only http and https)");
    } else if (!s.backend) {
        fail("no network");
    } else {
        // Written as a negation so that NaN also falls back to the default.
        if (!(timeoutSeconds > 0)) timeoutSeconds = 10.0f;
        s.backend->get(url, timeoutSeconds, [req, st = &s](HttpResponse r) {
            std::lock_guard lock(st->mutex);
            st->finished.push_back({req, std::move(r)});
        });
    }
    return req;
}

void pumpHttp() {
    NetState& s = net();
    std::unique_lock lock(s.mutex);
    if (s.finished.empty()) return; // the usual tick: nothing to make (an empty deque allocates)
    std::deque<Finished> ready;
    // Taking the whole queue and unlocking before the callbacks lets them call httpGet, which may
    // lock the same mutex. Results queued meanwhile wait for the next pump.
    ready.swap(s.finished);
    lock.unlock();
    for (Finished& f : ready) {
        f.request->m_response = std::move(f.response);
        if (!f.request->m_response.ok) f.request->m_response.body.clear();
        f.request->m_done = true;
        // Removed before the callback runs, so the callback sees this request as done and no
        // longer counted.
        std::erase(s.inFlight, f.request);
        if (f.request->m_onDone) f.request->m_onDone(f.request->m_response);
    }
}

size_t httpRequestsInFlight() {
    return net().inFlight.size();
}

} // namespace engine
