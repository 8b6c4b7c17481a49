#include "table_builder.hpp"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <thread>

namespace mw::embed {
namespace {

constexpr std::size_t KEYS_PER_BUCKET = 5;
constexpr int MAX_HASH_KEYS = 10000;

// splitmix64: a small, fixed sequence of candidate hash keys, so that the
// same folder always gives the same table.
std::uint64_t next_key(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct KeyHash {
    std::uint32_t g, f1, f2;
};

std::string base64(const unsigned char* p, std::size_t n) {
    std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminator
    return out;
}

// Tries one hash key; false when some bucket finds no displacement pair.
bool try_displace(const std::vector<KeyHash>& hashes, std::size_t bucket_count, PerfectHash& out) {
    const std::size_t n = hashes.size();
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    constexpr std::size_t FREE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> taken(n, FREE);
    // Slots claimed by the attempt in progress carry its generation number, so
    // a failed attempt needs no clean-up.
    std::vector<std::uint64_t> tried(n, 0);
    std::uint64_t generation = 0;
    out.pairs.assign(bucket_count, {});
    out.slot_of.assign(n, 0);
    std::vector<std::size_t> slots;

    for (std::size_t b : order) {
        const auto& bucket = buckets[b];
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                ++generation;
                slots.clear();
                bool fits = true;
                for (std::size_t k : bucket) {
                    const std::uint32_t mixed = d2 + hashes[k].f1 * d1 + hashes[k].f2;
                    const std::size_t slot = mixed % n;
                    if (taken[slot] != FREE || tried[slot] == generation) {
                        fits = false;
                        break;
                    }
                    tried[slot] = generation;
                    slots.push_back(slot);
                }
                if (!fits) continue;
                for (std::size_t j = 0; j < bucket.size(); ++j) {
                    taken[slots[j]] = bucket[j];
                    out.slot_of[bucket[j]] = slots[j];
                }
                out.pairs[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

}  // namespace

Result<std::vector<SourceFile>> read_folder(const std::filesystem::path& root) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return error("not a folder: " + root.string());
    std::vector<SourceFile> files;
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::follow_directory_symlink, ec);
    if (ec) return error("cannot list " + root.string() + ": " + ec.message());
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return error("cannot list " + root.string() + ": " + ec.message());
        if (!it->is_regular_file(ec)) continue;
        const std::filesystem::path rel = it->path().lexically_relative(root);
        std::string key;
        for (const auto& part : rel) key += "/" + part.string();
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in.good() && !in.eof()) return error("cannot read " + it->path().string());
        files.push_back({std::move(key), bytes.str()});
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return files;
}

Result<PerfectHash> build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed) {
    std::vector<std::string> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return error("duplicate key " + *std::adjacent_find(sorted.begin(), sorted.end()));
    }
    PerfectHash out;
    if (keys.empty()) return out;
    const std::size_t bucket_count = (keys.size() + KEYS_PER_BUCKET - 1) / KEYS_PER_BUCKET;
    std::uint64_t state = seed;
    std::vector<KeyHash> hashes(keys.size());
    for (int attempt = 0; attempt < MAX_HASH_KEYS; ++attempt) {
        out.key = next_key(state);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Hash128 h = siphash128(0, out.key, keys[i]);
            hashes[i] = {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
                         static_cast<std::uint32_t>(h.h2)};
        }
        if (try_displace(hashes, bucket_count, out)) return out;
    }
    return error("no perfect hash found for " + std::to_string(keys.size()) + " keys");
}

std::string brotli_compress(std::string_view bytes) {
    // The streaming encoder keeps the 22-bit window header even for an empty
    // file, where the one-shot call would write a 16-bit one.
    std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> enc(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), BrotliEncoderDestroyInstance);
    if (!enc || !BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY) ||
        !BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_LGWIN, 22) ||
        !BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(
                                                                          std::min<std::size_t>(bytes.size(), UINT32_MAX)))) {
        return {};
    }
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
    std::size_t avail_in = bytes.size(), avail_out = out.size();
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
    while (!BrotliEncoderIsFinished(enc.get())) {
        if (avail_out == 0) {
            const std::size_t used = out.size();
            out.resize(out.size() * 2);
            next_out = reinterpret_cast<std::uint8_t*>(out.data()) + used;
            avail_out = out.size() - used;
        }
        if (!BrotliEncoderCompressStream(enc.get(), BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out,
                                         &next_out, nullptr)) {
            return {};
        }
    }
    out.resize(out.size() - avail_out);
    return out;
}

std::string script_digest(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return "'sha256-" + base64(digest, sizeof digest) + "'";
}

Result<BuiltTable> build_table(const std::vector<SourceFile>& files, std::uint64_t seed) {
    if (sodium_init() < 0) return error("libsodium failed to start");
    if (std::none_of(files.begin(), files.end(), [](const SourceFile& f) { return f.key == "/index.html"; })) {
        return error("the front end has no index.html");
    }
    std::vector<std::string> keys;
    for (const auto& f : files) keys.push_back(f.key);
    auto phf = build_perfect_hash(keys, seed);
    if (!phf) return error(phf.message());

    BuiltTable built;
    built.hash_key = phf->key;
    built.pairs = phf->pairs;

    // Identical contents share one stream.
    std::map<std::string_view, std::size_t> stream_of_content;
    std::vector<std::size_t> stream_of_file(files.size());
    std::vector<std::string_view> contents;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto [it, fresh] = stream_of_content.emplace(files[i].bytes, contents.size());
        if (fresh) contents.push_back(files[i].bytes);
        stream_of_file[i] = it->second;
        built.raw_bytes += files[i].bytes.size();
    }
    built.stream_count = contents.size();

    // The best brotli quality is slow; compress the streams side by side.
    std::vector<std::string> streams(contents.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next++) < contents.size();) streams[i] = brotli_compress(contents[i]);
    };
    std::vector<std::thread> workers;
    const unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    for (unsigned t = 0; t < count; ++t) workers.emplace_back(worker);
    for (auto& t : workers) t.join();

    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].empty()) return error("brotli failed to compress a file");
        if (built.blob.size() + streams[i].size() > UINT32_MAX) return error("the front end is too large to embed");
        offsets.push_back(static_cast<std::uint32_t>(built.blob.size()));
        built.blob += streams[i];
    }

    built.entries.resize(files.size());
    std::vector<std::string> digests;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t s = stream_of_file[i];
        if (files[i].bytes.size() > UINT32_MAX) return error("the front end is too large to embed");
        built.entries[phf->slot_of[i]] = {files[i].key, offsets[s], static_cast<std::uint32_t>(streams[s].size()),
                                          static_cast<std::uint32_t>(files[i].bytes.size())};
        if (files[i].key.ends_with(".js")) digests.push_back(script_digest(files[i].bytes));
    }
    std::sort(digests.begin(), digests.end());
    digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
    built.script_digests = std::move(digests);
    return built;
}

TableView::TableView(const BuiltTable& built) {
    for (const auto& e : built.entries) entries_.push_back({e.key, e.offset, e.length, e.size});
    for (const auto& d : built.script_digests) digests_.push_back(d);
    table_ = EmbeddedAssetTable(built.hash_key, built.pairs, entries_, built.blob, digests_);
}

Status verify_table(const BuiltTable& built, const std::vector<SourceFile>& files) {
    TableView view(built);
    for (const auto& f : files) {
        const auto index = view.table().find(f.key);
        if (!index) return error("key " + f.key + " is not found in its own table");
        if (built.entries[*index].size != f.bytes.size()) return error("key " + f.key + " has the wrong size in its table");
        auto bytes = view.table().get(f.key);
        if (!bytes || *bytes != f.bytes) return error("key " + f.key + " does not read back its file");
    }
    return ok();
}

std::string cpp_literal(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string emit_table_source(const BuiltTable& built, const std::filesystem::path& blob_path) {
    std::ostringstream o;
    o << "// Generated by embed-assets from the front end's build output; do not edit.\n"
         "#include <array>\n#include <string_view>\n\n#include \"app_context.hpp\"\n#include \"assets.hpp\"\n\n";
    // The streams come in as one blob through the assembler, not as a C array.
    std::string incbin = ".incbin " + cpp_literal(blob_path.string());
    o << "__asm__(\n"
         "    \".pushsection .rodata.mw_embedded_assets,\\\"a\\\",@progbits\\n\"\n"
         "    \".balign 16\\n\"\n"
         "    \".globl mw_embedded_assets_blob\\n\"\n"
         "    \"mw_embedded_assets_blob:\\n\"\n"
         "    " << cpp_literal(incbin + "\n") << "\n"
         "    \".byte 0\\n\"\n"
         "    \".popsection\\n\");\n"
         "extern \"C\" const char mw_embedded_assets_blob[];\n\n"
         "namespace mw {\nnamespace {\n\n";
    o << "constexpr std::array<DisplacementPair, " << built.pairs.size() << "> PAIRS{{\n";
    for (const auto& p : built.pairs) o << "    {" << p.d1 << "u, " << p.d2 << "u},\n";
    o << "}};\n\n";
    o << "constexpr std::array<AssetEntry, " << built.entries.size() << "> ENTRIES{{\n";
    for (const auto& e : built.entries) {
        o << "    {" << cpp_literal(e.key) << ", " << e.offset << "u, " << e.length << "u, " << e.size << "u},\n";
    }
    o << "}};\n\n";
    o << "constexpr std::array<std::string_view, " << built.script_digests.size() << "> SCRIPT_DIGESTS{{\n";
    for (const auto& d : built.script_digests) o << "    " << cpp_literal(d) << ",\n";
    o << "}};\n\n";
    o << "constexpr std::size_t BLOB_SIZE = " << built.blob.size() << "u;\n\n}  // namespace\n\n";
    o << "EmbeddedAssetTable embedded_asset_table() {\n"
         "    return EmbeddedAssetTable(0x"
      << std::hex << built.hash_key << std::dec
      << "ULL, PAIRS, ENTRIES, std::string_view(mw_embedded_assets_blob, BLOB_SIZE),\n"
         "                              SCRIPT_DIGESTS);\n}\n\n}  // namespace mw\n";
    return o.str();
}

}  // namespace mw::embed
