// How long a small JSON GET of the page takes on the app's own path, against
// the same GET made straight to the game server with the host's HTTP client.
//
// Forwarded: one thread plays the web view's main loop. It hands each request
// to the scheme callback the window registers for `mwapp`
// (spawn_request_thread: the request-thread pool, the bridge's request
// record, the router, forwarding, the shared HTTP client, the bridge's
// answer) and takes each answer back where the platform layer posts it,
// issuing the next request as one comes back, so that the same number stay in
// flight. Direct: as many sender threads as requests in flight, each calling
// call_server in a loop. Two more sides show where the time goes: the router
// called on the sender's own thread (no bridge), plain libcurl on a handle
// kept per sender (no host code at all), and the bridge alone, with requests
// the router answers at once.
//
// The game server is a keep-alive one on 127.0.0.1 in this process
// (cpp-httplib, a worker per connection, no Nagle delay). The sides run
// interleaved, in turn order rotated every round, at 1 and at 64 requests in
// flight. The medians are printed, then the medians of the rounds' ratios of
// forwarded to direct, last. Not a test: it only prints.
//
//   cmake --build <dir> --target forwarding_bench && <dir>/forwarding_bench [rounds]
#include <curl/curl.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_context.hpp"
#include "auth.hpp"
#include "main.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using mw::platform::SchemeAnswer;
using mw::platform::SchemeRequest;

constexpr std::size_t MAX_IN_FLIGHT = 64;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the rounds' own ratios: the two sides of a round ran back to
// back, under the same load from the rest of the machine.
double median_ratio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

std::string expected_body(std::size_t n) { return R"({"n":)" + std::to_string(n) + R"(,"ok":true})"; }

[[noreturn]] void fail(const char* side, long status, const std::string& body) {
    std::fprintf(stderr, "%s: unexpected answer %ld: %s\n", side, status, body.c_str());
    std::_Exit(1);
}

// The fields the web view sends with a page's fetch of the local origin.
mw::platform::RawHeaders page_fetch_headers() {
    return {{"Accept", "application/json"},
            {"Referer", "mwapp://localhost/"},
            {"Accept-Language", "en-GB,en;q=0.9"},
            {"Accept-Encoding", "gzip, deflate"},
            {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0"}};
}

// The web view's main loop: requests go out through the scheme callback and
// their answers are posted back to this thread, which checks each one and
// sends the next, `in_flight` at a time, `total` in all. Forwarded requests
// ask the game server; local ones ask for the sign-in link, which the router
// answers at once with a redirect, so they cost the bridge alone. Milliseconds per
// request.
double bridge_run(std::size_t in_flight, std::size_t total, bool forwarded) {
    struct Posted {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<std::pair<std::size_t, SchemeAnswer>> answers;
    } posted;
    auto send = [&posted, forwarded](std::size_t n) {
        const std::string path = forwarded ? "/api/bench" : "/auth/discord";
        SchemeRequest request{"GET", "mwapp://localhost" + path + "?n=" + std::to_string(n), page_fetch_headers(), ""};
        mw::spawn_request_thread(std::move(request), [&posted, n](SchemeAnswer answer) {
            std::lock_guard<std::mutex> lock(posted.mutex);
            posted.answers.emplace_back(n, std::move(answer));
            posted.wake.notify_one();
        });
    };
    const auto start = Clock::now();
    std::size_t sent = 0;
    for (; sent < std::min(in_flight, total); ++sent) send(sent);
    std::vector<std::pair<std::size_t, SchemeAnswer>> arrived;
    for (std::size_t done = 0; done < total;) {
        {
            std::unique_lock<std::mutex> lock(posted.mutex);
            posted.wake.wait(lock, [&] { return !posted.answers.empty(); });
            arrived.swap(posted.answers);
        }
        for (auto& [n, answer] : arrived) {
            if (forwarded ? answer.status != 200 || answer.body != expected_body(n) : answer.status != 302) {
                fail(forwarded ? "forwarded" : "bridge alone", answer.status, answer.body);
            }
            ++done;
            if (sent < total) send(sent++);
        }
        arrived.clear();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / double(total);
}

// Milliseconds per request with `in_flight` senders each making `each` GETs;
// the senders start together, after their threads exist.
double senders_run(std::size_t in_flight, std::size_t each, const std::function<void(std::size_t, std::size_t)>& get) {
    std::latch ready(static_cast<std::ptrdiff_t>(in_flight) + 1);
    std::vector<std::thread> senders;
    for (std::size_t s = 0; s < in_flight; ++s) {
        senders.emplace_back([&, s] {
            ready.arrive_and_wait();
            for (std::size_t i = 0; i < each; ++i) get(s, s * each + i);
        });
    }
    ready.arrive_and_wait();
    const auto start = Clock::now();
    for (auto& t : senders) t.join();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / double(in_flight * each);
}

// The same GET straight to the server through the host's HTTP client.
void client_get(const std::string& base, std::size_t n) {
    auto reply = mw::call_server("GET", base + "/api/bench?n=" + std::to_string(n), {{"Accept", "application/json"}},
                                 std::nullopt, std::chrono::seconds(60));
    if (!reply) fail("direct", 0, reply.message());
    if (reply->status != 200 || reply->body != expected_body(n)) fail("direct", reply->status, reply->body);
}

// The page's GET given to the router on the calling thread.
void router_get(mw::Handler& handler, std::size_t n) {
    mw::HandlerRequest request{"GET", "/api/bench", "n=" + std::to_string(n), {{"accept", "application/json"}}, ""};
    mw::HandlerResponse got = mw::route_request(handler, std::move(request));
    if (got.status != 200 || got.body != expected_body(n)) fail("router", got.status, got.body);
}

std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The same GET with plain libcurl on a handle that keeps its connection.
void libcurl_get(CURL* handle, const std::string& base, std::size_t n) {
    std::string body;
    const std::string url = base + "/api/bench?n=" + std::to_string(n);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK) fail("libcurl", 0, "transport failure");
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || body != expected_body(n)) fail("libcurl", status, body);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;

    httplib::Server server;
    // A worker for every connection the sides keep open, so that no
    // keep-alive connection waits for another to close.
    server.new_task_queue = [] { return new httplib::ThreadPool(MAX_IN_FLIGHT * 3 + 8); };
    server.set_keep_alive_max_count(1u << 30);
    server.set_keep_alive_timeout(60);
    server.set_tcp_nodelay(true);  // an answer's head and body go out at once
    // A small answer goes out uncoded, as servers send those below their
    // compression threshold (this server compresses only the bare type).
    server.Get("/api/bench", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(expected_body(std::stoul(req.get_param_value("n"))), "application/json; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fputs("the bench server could not listen\n", stderr);
        return 1;
    }
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // The host as the app starts it, with this server as its game server, a
    // private data folder, no update or prefetch traffic, no keyring.
    char folder[] = "/tmp/mw-forwarding-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mw-forwarding-bench", 1);
    setenv("MW_DESKTOP_UPDATES", "0", 1);
    setenv("MW_DESKTOP_PREFETCH", "0", 1);
    setenv("MW_DESKTOP_SERVER", base.c_str(), 1);
    static const mw::AppContext context = mw::build_app_context(mw::embedded_asset_table());
    auto host = mw::start_host(context);
    if (!host) {
        std::fprintf(stderr, "the host did not start: %s\n", host.message().c_str());
        return 1;
    }

    // Plain libcurl asks for the same coding the host asks for.
    std::vector<CURL*> handles(MAX_IN_FLIGHT);
    static curl_slist* accept = curl_slist_append(nullptr, "Accept: application/json");
    for (CURL*& h : handles) {
        h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, accept);
    }

    struct Side {
        const char* name;
        std::function<double(std::size_t in_flight, std::size_t each)> run;
        std::vector<double> ms{};
    };
    Side sides[] = {
        {"forwarded",
         [](std::size_t in_flight, std::size_t each) { return bridge_run(in_flight, in_flight * each, true); }},
        {"direct",
         [&](std::size_t in_flight, std::size_t each) {
             return senders_run(in_flight, each, [&](std::size_t, std::size_t n) { client_get(base, n); });
         }},
        {"router only",
         [&](std::size_t in_flight, std::size_t each) {
             return senders_run(in_flight, each, [&](std::size_t, std::size_t n) { router_get(*host->handler, n); });
         }},
        {"plain libcurl",
         [&](std::size_t in_flight, std::size_t each) {
             return senders_run(in_flight, each,
                                [&](std::size_t s, std::size_t n) { libcurl_get(handles[s], base, n); });
         }},
        {"bridge alone",
         [](std::size_t in_flight, std::size_t each) { return bridge_run(in_flight, in_flight * each, false); }},
    };
    constexpr std::size_t SIDES = std::size(sides);

    struct Setting {
        std::size_t in_flight;
        std::size_t each;
        double goal;
        double ratio = 0;
        double to_libcurl = 0;
    };
    Setting settings[] = {{1, 400, 1.2}, {MAX_IN_FLIGHT, 20, 1.3}};
    for (auto& s : settings) {
        for (auto& side : sides) {
            side.ms.clear();
            side.run(s.in_flight, s.each);  // warm-up: connections opened, threads started
        }
        for (int r = 0; r < rounds; ++r) {
            // Each side goes first in turn, so none always finds the machine warm.
            for (std::size_t k = 0; k < SIDES; ++k) {
                Side& side = sides[(r + k) % SIDES];
                side.ms.push_back(side.run(s.in_flight, s.each));
            }
        }
        std::printf("%zu in flight, medians of %d rounds of %zu requests, ms per request:", s.in_flight, rounds,
                    s.in_flight * s.each);
        for (auto& side : sides) std::printf(" %s %.4f;", side.name, median(side.ms));
        std::printf("\n");
        s.ratio = median_ratio(sides[0].ms, sides[1].ms);
        s.to_libcurl = median_ratio(sides[0].ms, sides[3].ms);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("forwarded/plain libcurl: %.2f at 1 in flight, %.2f at %zu in flight\n", settings[0].to_libcurl,
                settings[1].to_libcurl, MAX_IN_FLIGHT);
    std::printf("forwarded/direct: %.2f at 1 in flight (goal %.1f), %.2f at %zu in flight (goal %.1f)\n",
                settings[0].ratio, settings[0].goal, settings[1].ratio, MAX_IN_FLIGHT, settings[1].goal);
    std::fflush(stdout);
    // The host's request threads and background threads and the server are still at work.
    std::_Exit(0);
}
