/*
 * Works out which single compression an HTTP answer uses and undoes it as the bytes arrive.
 * content_coding_of turns the header values into one coding, and a ContentDecoder made for it
 * takes the body through push in arrival order. The first non-empty push of a coded body starts
 * zlib or brotli; decoded bytes then pass through one shared buffer to the caller's sink. A clean
 * end of input shows up in finished, not in push, so the caller has to ask once the last bytes are
 * in.
 */
#include "content_coding.hpp"

#include <brotli/decode.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>

#include "text.hpp"

namespace mw {

namespace {

constexpr std::size_t OUT_PIECE = 64 * 1024;

// Strips spaces and tabs at both ends; a value of blanks alone becomes empty, which the caller
// skips.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

Result<ContentCoding> content_coding_of(const std::vector<std::string>& values) {
    std::optional<ContentCoding> found;
    for (std::string_view value : values) {
        // Walks the comma-separated names of one value. "identity, gzip," gives Gzip, since
        // identity and the empty last name are skipped; "gzip, br" is refused, and so is "gzip,
        // gzip". The count runs across all values, so two header lines with one coding each fail
        // too.
        while (true) {
            const auto comma = value.find(',');
            const std::string name = ascii_lower(trim_blanks(value.substr(0, comma)));
            if (!name.empty() && name != "identity") {
                if (found) return error("the answer has more than one content coding");
                if (name == "gzip" || name == "x-gzip") {
                    found = ContentCoding::Gzip;
                } else if (name == "deflate") {
                    found = ContentCoding::Deflate;
                } else if (name == "br") {
                    found = ContentCoding::Brotli;
                } else {
                    return error("the answer has an unknown content coding: " + name);
                }
            }
            if (comma == std::string_view::npos) break;
            value.remove_prefix(comma + 1);
        }
    }
    return found.value_or(ContentCoding::Identity);
}

struct ContentDecoder::State {
    ContentCoding coding = ContentCoding::Identity;
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own. Once
    // started, zlib's internal state points back at this struct, so it must not move; State lives
    // on the heap for as long as the decoder.
    z_stream zlib{};
    bool zlib_ready = false;
    BrotliDecoderState* brotli = nullptr;
    bool ended = false;    // the coded stream reached its end
    // Room for decoded bytes, made when a coded stream starts (an uncoded
    // answer needs none) and never cleared: it is written before it is read.
    std::unique_ptr<unsigned char[]> out;

    Status push_zlib(std::string_view coded, const std::function<bool(std::string_view)>& sink) {
        // The cast is there for zlib's non-const pointer type; inflate only reads the input.
        zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
        zlib.avail_in = static_cast<uInt>(coded.size());
        while (zlib.avail_in > 0) {
            if (ended) {
                // Several gzip members in a row make one stream; anything
                // else after the end is not part of the answer's coding.
                if (coding != ContentCoding::Gzip) return error("the answer has bytes after its deflate stream");
                // The reset keeps the gzip-only setting, so what follows must start with a gzip
                // header. Clearing ended makes finished false again until this member is complete
                // too.
                if (inflateReset(&zlib) != Z_OK) return error("the answer's gzip stream could not be decoded");
                ended = false;
            }
            zlib.next_out = out.get();
            zlib.avail_out = static_cast<uInt>(OUT_PIECE);
            const int rc = inflate(&zlib, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible and is not fatal. Every other
            // code, a request for a preset dictionary included, counts as corrupt.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                return error(std::string("the answer's ") + (coding == ContentCoding::Gzip ? "gzip" : "deflate") +
                             " stream is corrupt");
            }
            const std::size_t produced = OUT_PIECE - zlib.avail_out;
            // The view points into the shared buffer, which the next round overwrites, so the sink
            // must copy what it keeps. Stopping here returns before ended is set, even on the last
            // piece.
            if (produced > 0 && !sink(std::string_view(reinterpret_cast<const char*>(out.get()), produced)))
                return error("stopped");
            if (rc == Z_STREAM_END) ended = true;
            if (rc == Z_BUF_ERROR && produced == 0) break;  // needs more input
        }
        // Output may still wait inside zlib when the input ran out exactly.
        while (!ended) {
            zlib.next_out = out.get();
            zlib.avail_out = static_cast<uInt>(OUT_PIECE);
            const int rc = inflate(&zlib, Z_NO_FLUSH);
            const std::size_t produced = OUT_PIECE - zlib.avail_out;
            if (produced > 0 && !sink(std::string_view(reinterpret_cast<const char*>(out.get()), produced)))
                return error("stopped");
            if (rc == Z_STREAM_END) ended = true;
            if (rc != Z_OK || produced == 0) break;
        }
        return ok();
    }

    Status push_brotli(std::string_view coded, const std::function<bool(std::string_view)>& sink) {
        const auto* next_in = reinterpret_cast<const std::uint8_t*>(coded.data());
        std::size_t avail_in = coded.size();
        // Does not stop when avail_in reaches 0, because brotli may still hold output. It runs
        // until the decoder asks for input, or goes round once more after success to check for
        // leftover bytes.
        while (true) {
            if (ended) {
                if (avail_in > 0) return error("the answer has bytes after its brotli stream");
                return ok();
            }
            std::uint8_t* next_out = out.get();
            std::size_t avail_out = OUT_PIECE;
            const BrotliDecoderResult rc =
                BrotliDecoderDecompressStream(brotli, &avail_in, &next_in, &avail_out, &next_out, nullptr);
            if (rc == BROTLI_DECODER_RESULT_ERROR) return error("the answer's brotli stream is corrupt");
            const std::size_t produced = OUT_PIECE - avail_out;
            if (produced > 0 && !sink(std::string_view(reinterpret_cast<const char*>(out.get()), produced)))
                return error("stopped");
            if (rc == BROTLI_DECODER_RESULT_SUCCESS) ended = true;
            if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return ok();
        }
    }
};

ContentDecoder::ContentDecoder(ContentCoding coding) : state_(std::make_unique<State>()) {
    state_->coding = coding;
}

ContentDecoder::~ContentDecoder() {
    if (state_->zlib_ready) inflateEnd(&state_->zlib);
    if (state_->brotli) BrotliDecoderDestroyInstance(state_->brotli);
}

Status ContentDecoder::push(std::string_view coded, const std::function<bool(std::string_view)>& out) {
    State& s = *state_;
    if (coded.empty()) return ok();
    switch (s.coding) {
        case ContentCoding::Identity:
            if (!out(coded)) return error("stopped");
            return ok();
        case ContentCoding::Gzip:
        case ContentCoding::Deflate:
            if (!s.zlib_ready) {
                // 16 + 15: gzip only; 32 + 15: a zlib or a gzip header, as servers send for "deflate".
                const int window = s.coding == ContentCoding::Gzip ? 16 + MAX_WBITS : 32 + MAX_WBITS;
                // On failure zlib_ready stays false, so the destructor does not end a stream that
                // never started.
                if (inflateInit2(&s.zlib, window) != Z_OK) return error("the decoder could not start");
                s.out = std::make_unique_for_overwrite<unsigned char[]>(OUT_PIECE);
                s.zlib_ready = true;
            }
            return s.push_zlib(coded, out);
        case ContentCoding::Brotli:
            if (!s.brotli) {
                s.brotli = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
                if (!s.brotli) return error("the decoder could not start");
                s.out = std::make_unique_for_overwrite<unsigned char[]>(OUT_PIECE);
            }
            return s.push_brotli(coded, out);
    }
    return error("unknown content coding");
}

bool ContentDecoder::finished() const {
    return state_->coding == ContentCoding::Identity || state_->ended;
}

}  // namespace mw
