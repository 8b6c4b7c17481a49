// How long small JSON GETs take when the page's request is forwarded by the
// host's router in this process (the handler as the app starts it, the
// router, forwarding and the shared HTTP client with its pool of
// connections), against the same GETs sent straight to the same server with
// libcurl, one reused handle per sender. The server is a fast keep-alive one
// in this process (cpp-httplib, a worker per connection, no Nagle delay).
// Both sides run interleaved, at 1 and at 64 requests in flight; the medians
// are printed, the two ratios last. Not a test: it only prints.
//
//   cmake --build <dir> --target forwarding_bench && <dir>/forwarding_bench [rounds]
#include <curl/curl.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "app_context.hpp"
#include "main.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t MAX_IN_FLIGHT = 64;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string expected_body(std::size_t n) { return R"({"n":)" + std::to_string(n) + R"(,"ok":true})"; }

[[noreturn]] void fail(const char* side, long status, const std::string& body) {
    std::fprintf(stderr, "%s: unexpected answer %ld: %s\n", side, status, body.c_str());
    std::_Exit(1);
}

// One GET of the page, as the scheme bridge hands it to the router.
void forwarded_get(mw::Handler& handler, std::size_t n) {
    mw::HandlerRequest request{"GET", "/api/bench", "n=" + std::to_string(n), {{"accept", "application/json"}}, ""};
    mw::HandlerResponse got = mw::route_request(handler, std::move(request));
    if (got.status != 200 || got.body != expected_body(n)) fail("forwarded", got.status, got.body);
}

std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The same GET straight to the server on a handle that keeps its connection.
void direct_get(CURL* handle, const std::string& base, std::size_t n) {
    std::string body;
    const std::string url = base + "/api/bench?n=" + std::to_string(n);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK) fail("direct", 0, "transport failure");
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || body != expected_body(n)) fail("direct", status, body);
}

// Milliseconds per request with `in_flight` senders each making `each` GETs;
// the senders start together, after their threads exist.
template <class Get>
double run(std::size_t in_flight, std::size_t each, const Get& get) {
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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    httplib::Server server;
    // A worker for every connection a side keeps open, so that no
    // keep-alive connection waits for another to close.
    server.new_task_queue = [] { return new httplib::ThreadPool(MAX_IN_FLIGHT * 2 + 8); };
    server.set_keep_alive_max_count(1u << 30);
    server.set_keep_alive_timeout(60);
    server.set_tcp_nodelay(true);  // an answer's head and body go out at once
    server.Get("/api/bench", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(expected_body(std::stoul(req.get_param_value("n"))), "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fputs("the bench server could not listen\n", stderr);
        return 1;
    }
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // The host as the app runs it, with this server as its game server, a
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

    // The direct side asks for the same coding the host asks for.
    std::vector<CURL*> handles(MAX_IN_FLIGHT);
    for (CURL*& h : handles) {
        h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append);
        static curl_slist* accept = curl_slist_append(nullptr, "Accept: application/json");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, accept);
    }
    auto forwarded = [&](std::size_t, std::size_t n) { forwarded_get(*host->handler, n); };
    auto direct = [&](std::size_t sender, std::size_t n) { direct_get(handles[sender], base, n); };

    struct Setting {
        std::size_t in_flight;
        std::size_t each;
        double goal;
        double ratio = 0;
    };
    Setting settings[] = {{1, 400, 1.2}, {MAX_IN_FLIGHT, 20, 1.3}};
    for (auto& s : settings) {
        run(s.in_flight, s.each, forwarded), run(s.in_flight, s.each, direct);  // warm-up: connections opened
        std::vector<double> host_ms, direct_ms;
        for (int r = 0; r < rounds; ++r) {
            // Alternate which side goes first, so neither always finds the machine warm.
            if (r % 2 == 0) {
                host_ms.push_back(run(s.in_flight, s.each, forwarded));
                direct_ms.push_back(run(s.in_flight, s.each, direct));
            } else {
                direct_ms.push_back(run(s.in_flight, s.each, direct));
                host_ms.push_back(run(s.in_flight, s.each, forwarded));
            }
        }
        s.ratio = median(host_ms) / median(direct_ms);
        std::printf("%zu in flight: forwarded %.4f ms, direct %.4f ms per request (medians of %d rounds of %zu)\n",
                    s.in_flight, median(host_ms), median(direct_ms), rounds, s.in_flight * s.each);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("ratio %.2f at 1 in flight (goal %.1f), %.2f at %zu in flight (goal %.1f)\n", settings[0].ratio,
                settings[0].goal, settings[1].ratio, MAX_IN_FLIGHT, settings[1].goal);
    std::fflush(stdout);
    // The host's background threads and the server are still at work.
    std::_Exit(0);
}
