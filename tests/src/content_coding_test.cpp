// Content codings decoded as the bytes arrive: whole streams in any split,
// streams cut short, damaged streams, and the Content-Encoding header.
#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "content_coding.hpp"
#include "support/test_server.hpp"

namespace mw {
namespace {

// Text that compresses, so that the coded streams have real blocks.
std::string sample_text() {
    std::string text;
    // Multiplying by 7919 scatters the numbers (0, 919, 838 and so on) yet gives the same text on
    // each run. The largest product, 2999 * 7919, fits in an int.
    for (int i = 0; i < 3000; ++i) text += "menhir " + std::to_string(i * 7919 % 1000) + "\n";
    return text;
}

// compress writes the zlib wrapper around the deflate data, which is the form the Deflate coding
// stands for in HTTP.
std::string zlib_coded(const std::string& data) {
    // Goes in as the room available, at least enough for the worst case, and comes back as the
    // length written, which the resize below trims to.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                       data.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// gzip with real deflate blocks (the test server's own writer stores them plain).
std::string gzip_coded(const std::string& data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream to know the wrapper and settings. With that much
    // room, a single deflate call with Z_FINISH can reach Z_STREAM_END.
    std::string out(deflateBound(&z, data.size()), '\0');
    // zlib declares its input pointer without const by default but does not write through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string brotli_coded(const std::string& data) {
    // Like the zlib size above, this is capacity on the way in and length on the way out.
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, data.size(),
                                      reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// ok and finished answer different questions: a stream cut short raises no error, so ok stays true
// while finished is false.
struct Decoded {
    bool ok = true;
    std::string error;
    std::string body;
    bool finished = false;
};

// Feeds `coded` in pieces of `step` bytes, as a connection would.
Decoded decode(ContentCoding coding, std::string_view coded, std::size_t step) {
    ContentDecoder decoder(coding);
    Decoded out;
    // substr clips the last piece to what is left. An empty input never enters the loop, so its
    // result is that of a decoder given nothing.
    for (std::size_t at = 0; at < coded.size() && out.ok; at += step) {
        // The sink returns true to ask for more; returning false makes push fail.
        auto pushed = decoder.push(coded.substr(at, step), [&](std::string_view piece) {
            out.body.append(piece);
            return true;
        });
        if (!pushed) {
            out.ok = false;
            out.error = pushed.message();
        }
    }
    out.finished = decoder.finished();
    return out;
}

TEST(ContentDecoder, WholeStreamsDecodeInAnySplitAndCutOnesAreNotFinished) {
    const std::string text = sample_text();
    struct Case {
        const char* name;
        ContentCoding coding;
        std::string coded;
    } cases[] = {
        {"gzip", ContentCoding::Gzip, gzip_coded(text)},
        {"gzip of stored blocks", ContentCoding::Gzip, test::gzip_stored(text)},
        {"two gzip members", ContentCoding::Gzip, gzip_coded(text.substr(0, 100)) + gzip_coded(text.substr(100))},
        {"deflate (zlib wrapper)", ContentCoding::Deflate, zlib_coded(text)},
        {"br", ContentCoding::Brotli, brotli_coded(text)},
    };
    for (const auto& c : cases) {
        // Pieces of one byte split headers, blocks and trailers at every possible place, while the
        // last step hands over the whole stream in one push. Two gzip members in a row must decode
        // to one joined text.
        for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, c.coded.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            Decoded whole = decode(c.coding, c.coded, step);
            EXPECT_TRUE(whole.ok) << whole.error;
            EXPECT_TRUE(whole.finished);
            EXPECT_EQ(whole.body, text);
        }
        // Cut anywhere before the end (the gzip trailer included): never finished.
        for (std::size_t keep : {std::size_t{0}, std::size_t{1}, c.coded.size() / 2, c.coded.size() - 1}) {
            SCOPED_TRACE(std::string(c.name) + ", cut to " + std::to_string(keep));
            // Being cut is not an error to push, because more bytes could still arrive. The caller
            // has to ask finished() once the input ends, or it would take a partial body for a
            // whole one.
            Decoded cut = decode(c.coding, std::string_view(c.coded).substr(0, keep), 5);
            EXPECT_TRUE(cut.ok) << cut.error;
            EXPECT_FALSE(cut.finished);
        }
    }
}

TEST(ContentDecoder, DamagedStreamsAndBytesAfterTheEndAreErrors) {
    const std::string text = sample_text();
    std::string flipped = gzip_coded(text);
    // Changes four bits of a byte in the middle, well away from the header and the trailer.
    flipped[flipped.size() / 2] ^= 0x55;
    std::string bad_trailer = gzip_coded(text);
    // A gzip stream ends with four bytes of CRC and four of length, so the sixth byte from the end
    // is the third of the CRC.
    bad_trailer[bad_trailer.size() - 6] ^= 0x01;  // the CRC
    struct Case {
        const char* name;
        ContentCoding coding;
        std::string coded;
    } cases[] = {
        {"not gzip at all", ContentCoding::Gzip, text},
        {"a damaged gzip block", ContentCoding::Gzip, flipped},
        {"a gzip trailer whose CRC is wrong", ContentCoding::Gzip, bad_trailer},
        {"junk after a gzip stream", ContentCoding::Gzip, gzip_coded(text) + "junk"},
        {"bytes after a deflate stream", ContentCoding::Deflate, zlib_coded(text) + "x"},
        {"bytes after a brotli stream", ContentCoding::Brotli, brotli_coded(text) + "x"},
        {"not brotli", ContentCoding::Brotli, std::string(64, '\xff')},
    };
    for (const auto& c : cases) {
        // Just the presence of an error text is checked, not its wording.
        Decoded result = decode(c.coding, c.coded, 4096);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

TEST(ContentDecoder, IdentityPassesBytesThroughAndTheSinkCanStop) {
    // Identity has no end marker of its own, so passing the bytes through is enough to count as
    // finished.
    Decoded plain = decode(ContentCoding::Identity, "as it is", 3);
    EXPECT_TRUE(plain.ok);
    EXPECT_TRUE(plain.finished);
    EXPECT_EQ(plain.body, "as it is");

    ContentDecoder decoder(ContentCoding::Gzip);
    std::size_t taken = 0;
    auto stopped = decoder.push(gzip_coded(sample_text()), [&](std::string_view piece) {
        taken += piece.size();
        // Becomes false with the piece that brings the total to ten bytes or more. The sample text
        // is far longer, so the sink is certain to stop the push.
        return taken < 10;
    });
    EXPECT_FALSE(stopped);
}

// Several header values are read as one list. Blanks and letter case do not matter, and identity
// adds nothing, so "identity, gzip" is Gzip. A second real coding is refused even when it repeats
// the first, and so is an unknown name.
TEST(ContentCodingHeader, NamesOneKnownCodingAtMost) {
    struct Case {
        std::vector<std::string> values;
        std::optional<ContentCoding> coding;  // none: refused
    } cases[] = {
        {{}, ContentCoding::Identity},
        {{"identity"}, ContentCoding::Identity},
        {{"gzip"}, ContentCoding::Gzip},
        {{" GZip "}, ContentCoding::Gzip},
        {{"x-gzip"}, ContentCoding::Gzip},
        {{"deflate"}, ContentCoding::Deflate},
        {{"br"}, ContentCoding::Brotli},
        {{"identity, gzip"}, ContentCoding::Gzip},
        {{"gzip", "identity"}, ContentCoding::Gzip},
        {{"gzip, gzip"}, std::nullopt},
        {{"gzip", "br"}, std::nullopt},
        {{"compress"}, std::nullopt},
        {{"zstd"}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto coding = content_coding_of(c.values);
        std::string label;
        for (const auto& v : c.values) label += "[" + v + "]";
        // An ASSERT, because the coding is dereferenced below on the strength of this match.
        ASSERT_EQ(coding.ok(), c.coding.has_value()) << label;
        if (coding) EXPECT_EQ(*coding, *c.coding) << label;
    }
}

}  // namespace
}  // namespace mw
