// How long the table takes to hand out its largest script, against plain
// brotli decoding of the same stream in the same run. Not a test: it prints.
#include <brotli/decode.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app_context.hpp"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const mw::EmbeddedAssetTable table = mw::embedded_asset_table();

    std::string_view key, stored;
    for (auto [k, s] : table.iter()) {
        if (k.ends_with(".js") && s.size() > stored.size()) key = k, stored = s;
    }
    if (key.empty()) {
        std::puts("no script in the table");
        return 1;
    }
    const std::string expected = table.get(key).value_or("");
    std::printf("%.*s: %zu bytes stored, %zu decoded, %d rounds\n", static_cast<int>(key.size()), key.data(),
                stored.size(), expected.size(), rounds);

    using clock = std::chrono::steady_clock;
    auto time_it = [&](auto&& decode) {
        decode();  // warm-up
        auto start = clock::now();
        for (int i = 0; i < rounds; ++i) {
            if (decode() != expected.size()) std::abort();
        }
        return std::chrono::duration<double, std::milli>(clock::now() - start).count() / rounds;
    };
    const double via_table = time_it([&] { return table.get(key)->size(); });
    const double plain = time_it([&] {
        // Plain brotli into a buffer of the known decoded size.
        std::string out(expected.size(), '\0');
        std::size_t size = out.size();
        BrotliDecoderDecompress(stored.size(), reinterpret_cast<const std::uint8_t*>(stored.data()), &size,
                                reinterpret_cast<std::uint8_t*>(out.data()));
        return size;
    });
    std::printf("table get: %.3f ms, plain brotli: %.3f ms, ratio %.2f\n", via_table, plain, via_table / plain);
    return 0;
}
