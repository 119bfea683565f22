/*
 * Performs HTTP GET requests on one worker thread with a libcurl multi handle and delivers the
 * replies on the game thread. send queues a Job under the mutex and wakes the worker; run starts
 * queued jobs, drives the transfers and passes each ended one to finish, which hands the
 * completion to Director. Only incoming is shared under the lock, while active belongs to the
 * worker. Shutdown clears a flag shared with queued completions, so those that have not run yet
 * are dropped.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/director.h"

namespace engine {

namespace {

HttpClient* g_instance = nullptr;

long toMillis(double seconds) {
    // Written as a negation so that NaN also gives 0. libcurl takes 0 as no limit for the total
    // time and as its default limit for connecting.
    if (!(seconds > 0.0)) return 0;
    // A month is "no time-out" in practice and keeps the value inside a long.
    return static_cast<long>(std::lround(std::min(seconds, 2.6e6) * 1000.0));
}

// Everything one transfer needs. libcurl holds raw pointers to the Job, its error buffer and its
// header list, so a Job stays at one heap address and changes hands only by unique_ptr.
struct Job {
    HttpRequest request;
    HttpCompletion completion;
    long connectMs = 0;
    long totalMs = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    std::vector<char> errorBuffer = std::vector<char>(CURL_ERROR_SIZE, '\0');

    ~Job() {
        // The easy handle still refers to the header list, so it goes first. It must have left the
        // multi handle before this runs.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    Job* job = static_cast<Job*>(user);
    const size_t n = size * count;
    // The min keeps the unsigned subtraction from wrapping. With a limit of 100 and 90 bytes held,
    // a block of 10 is accepted and one of 11 ends the transfer.
    if (n > job->request.maxResponseBytes - std::min(job->body.size(), job->request.maxResponseBytes)) {
        job->tooLarge = true;
        return 0;  // anything but n ends the transfer
    }
    job->body.append(data, n);
    return n;
}

}  // namespace

std::string urlWithoutCredentials(const std::string& url) {
    // The authority starts after "scheme://" and ends at the first "/", "?"
    // or "#"; its last "@" ends the credentials.
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // Limits the search to the authority, so an "@" in the path is kept: "u:p@host/a@b" has start
    // 0 and end 8, finds the "@" at 3 and gives "host/a@b".
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + url.substr(at + 1);
}

std::string urlEscape(const std::string& value) {
    if (value.empty()) return value;  // a length of 0 would have libcurl measure a C string
    if (value.size() > static_cast<size_t>(INT_MAX)) {
        log("urlEscape: a value of %zu bytes is too long", value.size());
        return std::string();
    }
    // The handle is not used (libcurl 7.82 and later).
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) {
        log("urlEscape: libcurl cannot escape a value of %zu bytes", value.size());
        return std::string();
    }
    std::string out(escaped);
    // The text was allocated by libcurl and has to be released by its own function, after the
    // copy.
    curl_free(escaped);
    return out;
}

// State shared between the client's callers and the worker. The time-outs and the count are
// atomic, so they are used without the mutex.
struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::thread worker;
    std::mutex mutex;
    std::vector<std::unique_ptr<Job>> incoming;  // guarded by mutex
    std::vector<std::unique_ptr<Job>> active;    // worker thread only
    std::atomic<bool> stopping{false};
    // Read by queued completions: false once the client is shut down.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<double> connectSeconds{10.0};
    std::atomic<double> totalSeconds{30.0};
    std::atomic<size_t> pending{0};

    void run();
    void start(std::unique_ptr<Job> job);
    void finish(Job* job, CURLcode code);
};

// Owns the job until it is added to active. When it cannot be started, finish reports the failure
// and the job is destroyed on return.
void HttpClient::Impl::start(std::unique_ptr<Job> job) {
    job->easy = curl_easy_init();
    if (!job->easy) {
        finish(job.get(), CURLE_FAILED_INIT);
        return;
    }
    CURL* e = job->easy;
    for (const std::string& line : job->request.headers) {
        // A failed append returns null and leaves the old list intact; assigning it directly would
        // lose that list.
        curl_slist* grown = curl_slist_append(job->headers, line.c_str());
        if (grown) job->headers = grown;
    }
    curl_easy_setopt(e, CURLOPT_URL, job->request.url.c_str());
    if (!job->request.userName.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, job->request.userName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, job->request.password.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for time-outs, which do not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 reply ends in finish as the error "HTTP status 302".
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job->connectMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job->totalMs);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorBuffer.data());
    curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
    if (job->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
    const CURLMcode added = curl_multi_add_handle(multi, e);
    if (added != CURLM_OK) {
        log("HttpClient: cannot start %s: %s", urlWithoutCredentials(job->request.url).c_str(),
            curl_multi_strerror(added));
        finish(job.get(), CURLE_FAILED_INIT);
        return;
    }
    // Only jobs that the multi handle accepted get here, which lets run remove every active handle
    // at shutdown.
    active.push_back(std::move(job));
}

// Builds the response and queues the completion. The body is passed on even with an error, so a
// caller can read the text of a 404 reply.
void HttpClient::Impl::finish(Job* job, CURLcode code) {
    HttpResponse response;
    long status = 0;
    if (job->easy) curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    response.body = std::move(job->body);
    // Tested first, because writeBody's refusal also makes libcurl report a write error, which
    // would hide the real reason.
    if (job->tooLarge) {
        response.error = format("reply larger than %zu bytes", job->request.maxResponseBytes);
    } else if (code != CURLE_OK) {
        response.error =
            job->errorBuffer[0] ? std::string(job->errorBuffer.data()) : curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
        response.error = format("HTTP status %ld", status);
    } else {
        response.succeeded = true;
    }
    if (job->completion) {
        // The closure shares ownership of the flag because it may run after Impl has been deleted.
        Director::getInstance()->runOnGameThread(
            [alive = alive, completion = std::move(job->completion), response = std::move(response)] {
                if (alive->load()) completion(response);
            });
    }
    --pending;
}

void HttpClient::Impl::run() {
    while (!stopping.load()) {
        std::vector<std::unique_ptr<Job>> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Swapping keeps the lock short: the jobs are started without it, so send does not
            // wait for libcurl.
            fresh.swap(incoming);
        }
        for (auto& job : fresh) start(std::move(job));

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Handle and result are copied out first, since msg is no longer valid once the handle
            // is removed.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = std::find_if(active.begin(), active.end(),
                                   [easy](const std::unique_ptr<Job>& j) { return j->easy == easy; });
            if (it == active.end()) continue;
            // Ownership leaves active before finish runs, so the job and its easy handle are freed
            // at the end of this round.
            std::unique_ptr<Job> job = std::move(*it);
            active.erase(it);
            finish(job.get(), code);
        }
        if (stopping.load()) break;
        // Waits up to 1000 ms for socket activity or a wakeup. A wakeup sent before the wait
        // begins ends it at once, so a job queued after the swap above is not held up.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Unfinished jobs are dropped without a completion. Their handles leave the multi handle
    // before clear destroys them.
    for (auto& job : active) curl_multi_remove_handle(multi, job->easy);
    active.clear();
    std::lock_guard<std::mutex> lock(mutex);
    incoming.clear();
}

HttpClient::HttpClient() : impl_(new Impl) {
    // Created before the thread starts, so the worker can read it without a lock. If it is null
    // the worker ends at once and send answers every request with an error.
    impl_->multi = curl_multi_init();
    if (!impl_->multi) log("HttpClient: curl_multi_init failed: every request will fail");
    impl_->worker = std::thread([this] {
        if (impl_->multi) impl_->run();
    });
}

HttpClient::~HttpClient() {
    // The order matters: completions are silenced, the worker is told to stop and woken from its
    // poll, and only after the join may the multi handle it was using be cleaned up.
    impl_->alive->store(false);
    impl_->stopping.store(true);
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
    if (impl_->worker.joinable()) impl_->worker.join();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    delete impl_;
}

HttpClient* HttpClient::getInstance() {
    if (!g_instance) {
        // Runs once per process, so an instance created again after destroyInstance neither
        // repeats the global set-up nor registers a second exit handler.
        static const bool initialised = [] {
            const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
            if (rc != CURLE_OK) log("HttpClient: curl_global_init failed: %s", curl_easy_strerror(rc));
            // Registered after libcurl's own clean-up, so it runs first.
            std::atexit([] { HttpClient::destroyInstance(); });
            return rc == CURLE_OK;
        }();
        (void)initialised;
        g_instance = new HttpClient();
    }
    return g_instance;
}

// May be called again, as the exit handler does: with no instance left, the delete does nothing.
void HttpClient::destroyInstance() {
    HttpClient* client = g_instance;
    g_instance = nullptr;
    delete client;
}

// Copies the request, so the caller may change or drop it afterwards. The completion may be empty;
// the result is then discarded.
void HttpClient::send(const HttpRequest& request, HttpCompletion completion) {
    if (!impl_->multi) {
        HttpResponse failed;
        failed.error = "no HTTP support";
        if (completion) {
            Director::getInstance()->runOnGameThread(
                [alive = impl_->alive, completion = std::move(completion), failed] {
                    if (alive->load()) completion(failed);
                });
        }
        return;
    }
    auto job = std::make_unique<Job>();
    job->request = request;
    job->completion = std::move(completion);
    // The time-outs are fixed here, so later changes to the settings affect only later requests.
    job->connectMs = toMillis(impl_->connectSeconds.load());
    job->totalMs = toMillis(impl_->totalSeconds.load());
    // Counted before the worker can see the job; otherwise finish could decrement first and wrap
    // the unsigned count.
    ++impl_->pending;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::setTimeoutForConnect(double seconds) { impl_->connectSeconds.store(seconds); }
double HttpClient::getTimeoutForConnect() const { return impl_->connectSeconds.load(); }
// Limits the whole transfer including the connection, not a single read.
void HttpClient::setTimeoutForRead(double seconds) { impl_->totalSeconds.store(seconds); }
double HttpClient::getTimeoutForRead() const { return impl_->totalSeconds.load(); }
// Counts queued and running requests. One leaves the count when its completion is handed over,
// which may be before that completion has run.
size_t HttpClient::pendingCount() const { return impl_->pending.load(); }

}  // namespace engine
