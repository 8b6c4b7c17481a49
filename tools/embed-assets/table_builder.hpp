// Turns the front end's build output folder into the embedded asset table:
// one brotli stream (22-bit window) per distinct file content, a perfect-hash
// map from "/"-prefixed keys to entries (hash and displace over SipHash-1-3),
// and the SHA-256 digests of the script files. Also writes the C++ descriptor
// that the program compiles, with the streams pulled in as one blob by the
// assembler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "result.hpp"

namespace mw::embed {

struct SourceFile {
    std::string key;    // "/" + the path below the folder, "/"-separated
    std::string bytes;  // the file's contents
};

// Every regular file below `root`, sorted by key.
Result<std::vector<SourceFile>> read_folder(const std::filesystem::path& root);

struct PerfectHash {
    std::uint64_t key = 0;
    std::vector<DisplacementPair> pairs;  // one per five keys or part of five
    std::vector<std::size_t> slot_of;     // input index -> entry index
};

// Hash and displace: buckets by g, largest bucket first, each searching the
// (d1, d2) that puts all its keys in free entries; a failure starts over with
// the next 64-bit key drawn from `seed`. Fails on duplicate keys.
Result<PerfectHash> build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed);

// Brotli at the best quality with a 22-bit window.
std::string brotli_compress(std::string_view bytes);

// "'sha256-" + base64 of the SHA-256 of `bytes` + "'".
std::string script_digest(std::string_view bytes);

struct BuiltEntry {
    std::string key;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t size = 0;  // the file's own size, which its stream decodes to
};

struct BuiltTable {
    std::uint64_t hash_key = 0;
    std::vector<DisplacementPair> pairs;
    std::vector<BuiltEntry> entries;  // in entry (slot) order
    std::string blob;                 // the distinct streams, one after another
    std::vector<std::string> script_digests;  // ascending, one per distinct script
    std::size_t stream_count = 0;
    std::size_t raw_bytes = 0;
};

inline constexpr std::uint64_t DEFAULT_SEED = 0x6d656e6869727761ULL;

// Needs an "/index.html": it is the page every unknown path falls back to.
Result<BuiltTable> build_table(const std::vector<SourceFile>& files, std::uint64_t seed = DEFAULT_SEED);

// A run-time table over a built one (which must outlive it).
class TableView {
public:
    explicit TableView(const BuiltTable& built);
    const EmbeddedAssetTable& table() const { return table_; }

private:
    std::vector<AssetEntry> entries_;
    std::vector<std::string_view> digests_;
    EmbeddedAssetTable table_;
};

// Reads every file back through the run-time look-up.
Status verify_table(const BuiltTable& built, const std::vector<SourceFile>& files);

// The C++ descriptor defining mw::embedded_asset_table(); the blob is
// included from `blob_path` by the assembler.
std::string emit_table_source(const BuiltTable& built, const std::filesystem::path& blob_path);

// `bytes` as a C++ string literal (octal escapes for anything unusual).
std::string cpp_literal(std::string_view bytes);

}  // namespace mw::embed
