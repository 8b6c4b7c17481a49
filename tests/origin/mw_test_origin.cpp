// mw-test-origin: the host's start-up without the window, with its router
// served over plain HTTP on 127.0.0.1, so a browser can load the real front end
// as the desktop edition at http://mwapp.localhost:<port>/ (Chromium resolves
// every *.localhost name to the loopback address).
//
// Prints "listening on http://127.0.0.1:<port>" on standard output once ready.
// Options: --port N (default 0: any free port).
//
// It makes no GL context: the browser that loads the page draws with a GL of
// its own. MW_TEST_GL_RENDERER, when set, is the renderer string it reports as
// the GL that draws the page; unset, it has no word on it.
//
// Connections are kept alive and read side by side; a bounded number of
// workers answer the requests that have come whole. The listen backlog takes
// a burst of a thousand connections at once.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app_context.hpp"
#include "main.hpp"
#include "platform/loopback.hpp"

namespace {

// Requests answered at once: a few slow ones (a forwarded call that waits, a
// sign-in that waits for the browser) leave the rest of the page's free.
constexpr std::size_t WORKERS = 32;
// The largest request body, as large as the largest answer the game server
// may give.
constexpr std::size_t MAX_BODY_BYTES = 128 * 1024 * 1024;

// As many open files as the system allows this process: every kept-alive
// connection holds one.
void raise_open_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
    }
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "mw-test-origin: no such port: %d\n", port);
        return 2;
    }
    raise_open_file_limit();

    mw::GlRendererSource gl_renderer;
    if (const char* name = std::getenv("MW_TEST_GL_RENDERER")) {
        gl_renderer = [name = std::string(name)]() -> mw::Result<std::string> { return name; };
    }

    static auto context = mw::build_app_context(mw::embedded_asset_table());
    auto host = mw::start_host(context, std::move(gl_renderer));
    if (!host) {
        std::fprintf(stderr, "mw-test-origin: %s\n", host.message().c_str());
        return 101;
    }

    mw::platform::LoopbackOptions options;
    options.port = static_cast<std::uint16_t>(port);
    options.read_bodies = true;
    options.max_requests_per_connection = 100'000;
    options.max_body_bytes = MAX_BODY_BYTES;
    options.workers = WORKERS;
    options.worker_stack = 2 * 1024 * 1024;
    // Chromium reaches this server by that name too.
    options.own_hosts.push_back("mwapp.localhost");
    // The bridge reads only the path and the query of the address. The body
    // is moved on, never copied.
    auto route = [](mw::platform::LoopbackRequest request) {
        mw::platform::SchemeRequest scheme{std::move(request.method), "http://mwapp.localhost" + request.target,
                                           std::move(request.headers), std::move(request.body)};
        std::optional<mw::platform::SchemeAnswer> got;
        mw::serve_scheme_request(mw::HANDLER.get(), std::move(scheme),
                                 [&got](mw::platform::SchemeAnswer answer) { got = std::move(answer); });
        mw::platform::LoopbackAnswer answer;
        if (got) {
            answer.status = got->status;
            answer.headers = std::move(got->headers);
            answer.body = std::move(got->body);
        } else {
            answer.status = 500;
        }
        return std::optional<mw::platform::LoopbackAnswer>(std::move(answer));
    };
    auto server = mw::platform::LoopbackServer::start(options, route);
    if (!server) {
        std::fprintf(stderr, "mw-test-origin: listen: %s\n", server.message().c_str());
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%d\n", static_cast<int>((*server)->port()));
    std::fflush(stdout);

    // Serves until the process is ended.
    for (;;) pause();
}
