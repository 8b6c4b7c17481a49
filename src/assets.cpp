/*
 * Looks up files packed as Brotli streams in one blob. A key is hashed with siphash128,
 * perfect_hash_slot turns the hash into a table index, and find accepts the entry there only if
 * its key is equal; get then cuts out the entry's bytes with stored and unpacks them with
 * decompress_stream. script_digests goes through a second hash table with its own hash key.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mw {
namespace {

// `b` must be 1 to 63, since shifting a 64-bit value by 64 is undefined.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    // The order of these steps defines the hash; a change would send keys to other slots than the
    // tables were built for.
    void round() {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    }
    void rounds(int n) {
        for (int i = 0; i < n; ++i) round();
    }
};

// Builds the value from the highest byte down, so neither the host's byte order nor the alignment
// of `p` matters. Eight bytes must be readable.
std::uint64_t load_le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

Hash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c_rounds, int d_rounds) {
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
    s.v1 ^= 0xee;  // the 128-bit output form

    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t n = data.size();
    const std::size_t whole = n - n % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = load_le64(p + i);
        s.v3 ^= m;
        s.rounds(c_rounds);
        s.v0 ^= m;
    }
    // The last block holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // from the bottom up. For 10 bytes, `whole` is 8 and `last` is 10 << 56 | p[9] << 8 | p[8].
    // Empty data still runs one block, of zero.
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
    for (std::size_t i = 0; i < n % 8; ++i) last |= static_cast<std::uint64_t>(p[whole + i]) << (8 * i);
    s.v3 ^= last;
    s.rounds(c_rounds);
    s.v0 ^= last;

    s.v2 ^= 0xee;
    s.rounds(d_rounds);
    Hash128 out;
    out.h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    s.rounds(d_rounds);
    out.h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return out;
}

// Unknown keys get a slot too, so the caller must compare the key stored there.
std::optional<std::size_t> perfect_hash_slot(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
                                             std::size_t len, std::string_view key) {
    // Both sizes are divisors below, so an empty table has to leave here.
    if (pairs.empty() || len == 0) return std::nullopt;
    const Hash128 h = siphash128(0, hash_key, key);
    const auto g = static_cast<std::uint32_t>(h.h1 >> 32);
    const auto f1 = static_cast<std::uint32_t>(h.h1);
    const auto f2 = static_cast<std::uint32_t>(h.h2);
    const DisplacementPair& d = pairs[g % pairs.size()];
    // With d1 = 2, d2 = 3, f1 = 10 and f2 = 4 this is 3 + 20 + 4 = 27, which in a table of 10
    // gives slot 7.
    const std::uint32_t mixed = d.d2 + f1 * d.d1 + f2;  // wraps modulo 2^32
    return static_cast<std::size_t>(mixed % len);
}

std::optional<std::string> decompress_stream(std::string_view stored, std::size_t decoded_size) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> dec(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!dec) return std::nullopt;

    std::string out;
    // The size is only a starting guess: too small and the buffer doubles, too large and it is cut
    // to `written` at the end. It is never zero, or doubling would not help.
    out.resize(decoded_size != 0 ? decoded_size : std::max<std::size_t>(stored.size(), 64));
    std::size_t written = 0;
    std::size_t avail_in = stored.size();
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
    while (true) {
        std::size_t avail_out = out.size() - written;
        // Worked out anew on each pass, because the resize below may move the buffer.
        auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
        BrotliDecoderResult r =
            BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        written = out.size() - avail_out;
        if (r == BROTLI_DECODER_RESULT_SUCCESS) {
            if (avail_in != 0) return std::nullopt;  // bytes after the end of the stream
            out.resize(written);
            return out;
        }
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            out.resize(out.size() * 2);
            continue;
        }
        // Needs more input with none left (truncated), or an error.
        return std::nullopt;
    }
}

// Each hash key, its pairs and its table belong together: the position in the table is the slot,
// so reordering entries or changing their number makes lookups miss.
EmbeddedAssetTable::EmbeddedAssetTable(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
                                       std::span<const AssetEntry> entries, std::string_view blob,
                                       std::span<const std::string_view> script_digests, std::uint64_t page_hash_key,
                                       std::span<const DisplacementPair> page_pairs,
                                       std::span<const PageDigests> page_digests)
    : hash_key_(hash_key),
      pairs_(pairs),
      entries_(entries),
      blob_(blob),
      script_digests_(script_digests),
      page_hash_key_(page_hash_key),
      page_pairs_(page_pairs),
      page_digests_(page_digests) {}

std::optional<std::size_t> EmbeddedAssetTable::find(std::string_view key) const {
    auto slot = perfect_hash_slot(hash_key_, pairs_, entries_.size(), key);
    if (!slot || entries_[*slot].key != key) return std::nullopt;
    return slot;
}

// Testing the offset first keeps the subtraction from wrapping, where offset + length could
// overflow. With a blob of 100 bytes, offset 90 and length 20, 20 > 10 gives the empty view.
std::string_view EmbeddedAssetTable::stored(const AssetEntry& entry) const {
    // A descriptor that points past the blob yields an empty (undecodable)
    // stream rather than a read out of bounds.
    if (entry.offset > blob_.size() || entry.length > blob_.size() - entry.offset) return {};
    return blob_.substr(entry.offset, entry.length);
}

// An unknown key and a stream that fails to decode both give none.
std::optional<std::string> EmbeddedAssetTable::get(std::string_view key) const {
    auto index = find(key);
    if (!index) return std::nullopt;
    return decompress_stream(stored(entries_[*index]), entries_[*index].size);
}

// The bytes come still compressed, in table order.
std::vector<std::pair<std::string_view, std::string_view>> EmbeddedAssetTable::iter() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    out.reserve(entries_.size());
    for (const AssetEntry& e : entries_) out.emplace_back(e.key, stored(e));
    return out;
}

std::vector<std::string> EmbeddedAssetTable::script_digests(std::string_view page_key) const {
    std::vector<std::string> out(script_digests_.begin(), script_digests_.end());
    if (auto slot = perfect_hash_slot(page_hash_key_, page_pairs_, page_digests_.size(), page_key)) {
        const PageDigests& page = page_digests_[*slot];
        // Without an equal key the slot belongs to another page, and the result stays at the
        // shared digests.
        if (page.key == page_key) out.insert(out.end(), page.digests.begin(), page.digests.end());
    }
    return out;
}

}  // namespace mw
