// The front end's files, stored in the executable as brotli streams behind a
// perfect-hash map, and the keyed SipHash that the map is built on.
//
// The table is a view over data that lives elsewhere (the generated
// descriptor and the embedded blob, or a test's own storage); it owns nothing
// and never changes, so any number of threads may read it at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mw {

// SipHash with 128-bit output under the key pair (k0, k1). The map uses the
// 1-3 variant; the round counts are parameters so that the implementation can
// be checked against the published 2-4 vectors.
struct Hash128 {
    std::uint64_t h1 = 0;
    std::uint64_t h2 = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};
Hash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c_rounds = 1, int d_rounds = 3);

struct DisplacementPair {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// Where a key may sit in a map of `len` entries built with `hash_key` and
// `pairs`; nothing when the map has no pairs or no entries.
std::optional<std::size_t> perfect_hash_slot(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
                                             std::size_t len, std::string_view key);

// One file of the table: its key, the place of its stream in the blob and the
// file's own (decoded) size. Files with identical contents point at the same
// stream.
struct AssetEntry {
    std::string_view key;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t size = 0;  // 0 when not known
};

// The per-page digests of inline scripts and styles (none in this build).
struct PageDigests {
    std::string_view key;
    std::span<const std::string_view> digests;
};

// Decodes one brotli stream; nothing when it is truncated, corrupt or
// followed by stray bytes. The buffer starts at `decoded_size` (when known,
// so that it never has to grow), else at the stored length, and grows as
// needed.
std::optional<std::string> decompress_stream(std::string_view stored, std::size_t decoded_size = 0);

class EmbeddedAssetTable {
public:
    EmbeddedAssetTable() = default;
    EmbeddedAssetTable(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
                       std::span<const AssetEntry> entries, std::string_view blob,
                       std::span<const std::string_view> script_digests,
                       std::uint64_t page_hash_key = 0, std::span<const DisplacementPair> page_pairs = {},
                       std::span<const PageDigests> page_digests = {});

    // The entry index of `key`, compared in full; nothing when absent.
    std::optional<std::size_t> find(std::string_view key) const;
    // The file's bytes, decompressed anew on every call; a stream that does
    // not decode counts as absent.
    std::optional<std::string> get(std::string_view key) const;
    // (key, stored stream) in entry order.
    std::vector<std::pair<std::string_view, std::string_view>> iter() const;
    // The digests of every script file, then those of the page's own inline
    // scripts and styles.
    std::vector<std::string> script_digests(std::string_view page_key) const;

    std::size_t size() const { return entries_.size(); }
    std::uint64_t hash_key() const { return hash_key_; }
    std::span<const DisplacementPair> pairs() const { return pairs_; }

private:
    std::string_view stored(const AssetEntry& entry) const;

    std::uint64_t hash_key_ = 0;
    std::span<const DisplacementPair> pairs_;
    std::span<const AssetEntry> entries_;
    std::string_view blob_;
    std::span<const std::string_view> script_digests_;
    std::uint64_t page_hash_key_ = 0;
    std::span<const DisplacementPair> page_pairs_;
    std::span<const PageDigests> page_digests_;
};

}  // namespace mw
