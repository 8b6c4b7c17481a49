// How long the app takes to answer the web view's request for its largest
// embedded script, on its own request path (the host started as the app
// starts it, the scheme callback, the hand-over to a request thread, the
// router and the asset table, up to the call of the responder with the
// answer), against a plain brotli decode of the same stream into a buffer of
// the known size, made once (the decoder's own cost, with nothing around it).
// Both run interleaved in one process; the medians are printed, their ratio
// last. Not a test: it only prints.
//
//   cmake --build <dir> --target assets_bench && <dir>/assets_bench [rounds]
#include <brotli/decode.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app_context.hpp"
#include "main.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    // The host as the test origin runs it: a private data folder, no update
    // or prefetch traffic, and a game server on a closed loopback port.
    char folder[] = "/tmp/mw-assets-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("MW_DESKTOP_UPDATES", "0", 1);
    setenv("MW_DESKTOP_PREFETCH", "0", 1);
    setenv("MW_DESKTOP_SERVER", "http://127.0.0.1:9", 1);
    static const mw::AppContext context = mw::build_app_context(mw::embedded_asset_table());
    auto host = mw::start_host(context);
    if (!host) {
        std::fprintf(stderr, "the host did not start: %s\n", host.message().c_str());
        return 1;
    }

    std::string_view key, stored;
    for (auto [k, s] : context.assets.iter()) {
        if (k.ends_with(".js") && s.size() > stored.size()) key = k, stored = s;
    }
    if (key.empty()) {
        std::puts("no script in the table");
        return 1;
    }
    const std::size_t size = context.assets.get(key).value_or("").size();
    std::printf("%.*s: %zu bytes stored, %zu decoded, %d rounds\n", static_cast<int>(key.size()), key.data(),
                stored.size(), size, rounds);

    // One request as the web view makes it, answered through the scheme callback.
    auto through_app = [&] {
        mw::platform::SchemeRequest request{"GET",
                                            "mwapp://localhost" + std::string(key),
                                            {{"Accept", "*/*"}, {"Referer", "mwapp://localhost/"}},
                                            ""};
        std::promise<mw::platform::SchemeAnswer> answered;
        auto answer = answered.get_future();
        Clock::time_point end;
        const auto start = Clock::now();
        // The request path ends where the answer is handed to the responder;
        // how the web view's own thread is woken for it is the framework's.
        mw::spawn_request_thread(std::move(request), [&answered, &end](mw::platform::SchemeAnswer a) {
            end = Clock::now();
            answered.set_value(std::move(a));
        });
        mw::platform::SchemeAnswer got = answer.get();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (got.status != 200 || got.body.size() != size) {
            std::fprintf(stderr, "unexpected answer: %d, %zu bytes\n", got.status, got.body.size());
            std::exit(1);
        }
        return ms;
    };
    std::string out(size, '\0');
    auto plain = [&] {
        const auto start = Clock::now();
        std::size_t decoded = out.size();
        const auto r = BrotliDecoderDecompress(stored.size(), reinterpret_cast<const std::uint8_t*>(stored.data()),
                                               &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) {
            std::fputs("plain brotli failed\n", stderr);
            std::exit(1);
        }
        return ms;
    };

    for (int i = 0; i < 5; ++i) through_app(), plain();  // warm-up
    std::vector<double> app_ms, plain_ms;
    // A short rest before each timed run: the timing thread then starts it
    // as a thread that has just woken, as a request thread does, instead of
    // one that has used up its share of a busy machine and is preempted.
    auto rested = [](auto&& run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return run();
    };
    for (int i = 0; i < rounds; ++i) {
        // Alternate which side goes first, so neither always finds the caches warm.
        if (i % 2 == 0) {
            app_ms.push_back(rested(through_app));
            plain_ms.push_back(rested(plain));
        } else {
            plain_ms.push_back(rested(plain));
            app_ms.push_back(rested(through_app));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    const double app = median(app_ms), base = median(plain_ms);
    std::printf("app request path: %.3f ms (median), plain brotli: %.3f ms (median)\n", app, base);
    std::printf("ratio %.2f\n", app / base);
    std::fflush(stdout);
    // Background threads of the host are still at work.
    std::_Exit(0);
}
