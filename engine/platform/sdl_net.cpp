/*
 * Runs HTTP GET requests through libcurl, each blocking transfer on its own thread. get opens
 * libcurl when first needed, starts a worker and returns; the worker passes its response to done
 * on the worker's thread. One abort flag shared by the transfers is polled from the progress
 * callback, and a flag per worker tells get which threads it can join. Shutdown must keep the
 * order abort, join, global cleanup.
 */
#include "engine/platform/sdl_net.h"

#include "engine/core/Log.h"
#include "engine/net/Http.h"

#include "engine/platform/sdl_media_libs.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

constexpr size_t kMaxBody = 4 * 1024 * 1024;

// Returning a count other than the bytes offered makes libcurl end the transfer with an error. A
// body of exactly 4194304 bytes still passes; one more byte fails.
size_t writeBody(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * n;
    if (body->size() + bytes > kMaxBody) return 0; // too big: fail the transfer
    body->append(data, bytes);
    return bytes;
}

// One worker thread per request; the destructor waits for them (each is bounded by its timeout).
class CurlHttp final : public HttpBackend {
public:
    ~CurlHttp() override {
        m_abort->store(true); // transfers in flight stop at their next progress call
        std::vector<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (Worker& w : workers)
            if (w.thread.joinable()) w.thread.join();
        // Cleanup must not run while a transfer still uses libcurl, hence after the joins. m_curl
        // is null when no request got the library open.
        if (m_curl) m_curl->globalCleanup();
    }
    void get(const std::string& url, float timeoutSeconds, std::function<void(HttpResponse)> done) override {
        std::lock_guard lock(m_mutex);
        // The library and its TLS stack load with the first request.
        if (!m_curl) {
            std::string why;
            const CurlLib* lib = curlLib(&why);
            if (!lib) {
                HttpResponse r;
                // This answer arrives on the caller's thread before get returns. m_curl stays
                // null, so the next request tries to open the library again.
                r.error = why;
                done(std::move(r));
                return;
            }
            lib->globalInit(CURL_GLOBAL_DEFAULT);
            m_curl = lib;
        }
        // Join the workers that have finished, so threads do not pile up.
        std::erase_if(m_workers, [](Worker& w) {
            // The worker sets this flag after done has returned, so the join waits only for the
            // thread to exit, not for a transfer.
            if (!w.finished->load()) return false;
            w.thread.join();
            return true;
        });
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // The thread captures copies and shared pointers rather than this, so its flags stay valid
        // when m_workers reallocates or is swapped away.
        m_workers.push_back({std::thread([curl = m_curl, url, timeoutSeconds, finished, abort = m_abort,
                                          done = std::move(done)] {
                                 done(fetch(*curl, url, timeoutSeconds, *abort));
                                 finished->store(true);
                             }),
                             finished});
    }

private:
    static int onProgress(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<std::atomic<bool>*>(abort)->load() ? 1 : 0;
    }

    static HttpResponse fetch(const CurlLib& curl, const std::string& url, float timeoutSeconds,
                              std::atomic<bool>& abort) {
        HttpResponse r;
        CURL* c = curl.easyInit();
        if (!c) {
            r.error = "cannot start a transfer";
            return r;
        }
        std::string body;
        curl.easySetopt(c, CURLOPT_URL, url.c_str());
        // Two limits are needed: this one covers the given URL, the next one the targets of
        // redirects.
        curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
        // Keeps libcurl from using signals for timeouts, since signals do not suit a process with
        // several threads.
        curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
        // 2.5 seconds becomes 2500. The result must be at least 1, because libcurl reads 0 here as
        // no time limit.
        curl.easySetopt(c, CURLOPT_TIMEOUT_MS, long(std::lround(timeoutSeconds * 1000)));
        curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::lround(timeoutSeconds * 1000)));
        curl.easySetopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl.easySetopt(c, CURLOPT_WRITEDATA, &body);
        // Progress calls are off by default; without this line onProgress would not run and the
        // abort flag would go unseen.
        curl.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl.easySetopt(c, CURLOPT_XFERINFODATA, &abort);
        CURLcode rc = curl.easyPerform(c);
        long status = 0;
        curl.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
        curl.easyCleanup(c);
        r.status = int(status);
        // A completed transfer is not yet a success: a 404 gives the error "HTTP status 404" and
        // leaves the response body empty. The status is 0 when no HTTP response arrived.
        if (rc != CURLE_OK) {
            r.error = curl.easyStrerror(rc);
        } else if (status < 200 || status >= 300) {
            r.error = "HTTP status " + std::to_string(status);
        } else {
            r.ok = true;
            r.body = std::move(body);
        }
        return r;
    }

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex m_mutex;
    const CurlLib* m_curl = nullptr;
    std::vector<Worker> m_workers;
    std::shared_ptr<std::atomic<bool>> m_abort = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

void startNet(bool headless) {
    (void)headless;
    setHttpBackend(std::make_unique<CurlHttp>());
}

void stopNet() {
    setHttpBackend(nullptr);
}

} // namespace engine
