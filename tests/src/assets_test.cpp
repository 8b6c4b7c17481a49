/*
 * Tests the embedded asset store from hashing up to the served response. The fixture writes a
 * small site to a temporary folder, reads it back, builds a compressed table from it and opens a
 * view, and the fixture tests then query that view through lookups, script digests and path
 * resolution. Other tests build tiny tables by hand to reach states a normal build does not give,
 * such as an entry that runs past the blob. The remaining tests feed literal inputs to the hash,
 * decompression, path, UTF-8 and content-type functions.
 */
#include "assets.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "app_context.hpp"
#include "asset_mime.hpp"
#include "table_builder.hpp"

namespace mw {
namespace {

using namespace std::string_literals;

std::string hex(const Hash128& h) {
    // The reference output is the two 64-bit words, each little-endian.
    std::string out;
    // Two hex digits and the terminating NUL that snprintf writes.
    char buf[3];
    for (std::uint64_t w : {h.h1, h.h2}) {
        // Shifting by 8 * i takes the lowest byte first, so a word of 0x0706050403020100 prints as
        // 0001020304050607 whatever the byte order of the machine.
        for (int i = 0; i < 8; ++i) {
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>((w >> (8 * i)) & 0xff));
            out += buf;
        }
    }
    return out;
}

// The cast wraps after 255, so byte i of the message holds i modulo 256.
std::string counting_bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// Key bytes 00..0f as the (k0, k1) pair.
constexpr std::uint64_t REF_K0 = 0x0706050403020100ULL;
// The lowest byte of each word is the earliest key byte: REF_K0 covers 00 to 07 and REF_K1 covers
// 08 to 0f.
constexpr std::uint64_t REF_K1 = 0x0f0e0d0c0b0a0908ULL;

TEST(SipHash, TwoFourRoundsGiveThePublishedVectors) {
    // The reference 128-bit vectors: key 00..0f, message 00..(n-1).
    EXPECT_EQ(hex(siphash128(REF_K0, REF_K1, counting_bytes(0), 2, 4)), "a3817f04ba25a8e66df67214c7550293");
    EXPECT_EQ(hex(siphash128(REF_K0, REF_K1, counting_bytes(1), 2, 4)), "da87c1d86b99af44347659119b22fc45");
    // Fifteen bytes are one full 8-byte block and a tail of seven, the longest tail there is.
    EXPECT_EQ(hex(siphash128(REF_K0, REF_K1, counting_bytes(15), 2, 4)), "5493e99933b0a8117e08ec0f97cfc3d9");
}

// siphash128 is called here without round counts, so its defaults must be one compression and
// three finalisation rounds for the two sides to agree.
TEST(SipHash, OneThreeRoundsAgreeWithOpenSsl) {
    // An independent implementation of the same variant, over every tail
    // length and a few longer inputs.
    std::mt19937_64 rng(7);
    for (std::size_t len : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 63, 64, 1000}) {
        std::string msg;
        for (std::size_t i = 0; i < len; ++i) msg.push_back(static_cast<char>(rng()));
        const std::uint64_t k1 = rng();
        unsigned char key[16] = {};
        // The first eight key bytes stay zero to match the k0 of 0 passed to siphash128 below. k1
        // fills the second half, lowest byte first, which is how SipHash reads its key.
        for (int i = 0; i < 8; ++i) key[8 + i] = static_cast<unsigned char>(k1 >> (8 * i));

        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
        ASSERT_NE(mac, nullptr);
        EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
        // A 16-byte output has to be asked for, as SipHash also has a 64-bit form whose result
        // differs. The parameter array stores the addresses of these variables, so they must stay
        // alive until EVP_MAC_init has read them.
        std::size_t size = 16;
        unsigned c_rounds = 1, d_rounds = 3;
        OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t("size", &size),
                               OSSL_PARAM_construct_uint("c-rounds", &c_rounds),
                               OSSL_PARAM_construct_uint("d-rounds", &d_rounds), OSSL_PARAM_construct_end()};
        ASSERT_EQ(EVP_MAC_init(ctx, key, sizeof key, params), 1);
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(msg.data()), msg.size());
        unsigned char out[16];
        std::size_t out_len = 0;
        ASSERT_EQ(EVP_MAC_final(ctx, out, &out_len, sizeof out), 1);
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);

        std::string expected;
        char buf[3];
        for (unsigned char b : out) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            expected += buf;
        }
        EXPECT_EQ(hex(siphash128(0, k1, msg)), expected) << "length " << len;
    }
}

// A small front-end build output folder, written for each test that needs it.
class FixtureSite : public ::testing::Test {
protected:
    // Paths have no leading slash, while table keys do. The s suffix matters where the content
    // holds NUL bytes: without it the TTF entry, which starts with one, would become an empty
    // string. icon.png and mw/favicon-64.png must stay identical and be the only such pair,
    // because the stream count test relies on it. broken.html holds a lone 0xE9 and a four-byte
    // sequence cut after three bytes.
    static inline const std::map<std::string, std::string> FILES = {
        {"index.html", "<!doctype html><title>index</title>"},
        {"how-to-play.html", "<!DOCTYPE html><h1>How to play</h1>"},
        {"broken.html", "<!doctype html><p>caf\xE9 \xF0\x9F\x98</p>"},
        {"hall.css", "body{color:#123}"},
        {"icon.png", "\x89PNG\r\n\x1a\n-the-icon-"s},
        {"assets/main-abc.js", "export const a = 1;\n"},
        {"assets/fps-worker-xyz.js", "self.onmessage = () => {};\n"},
        {"docs/index.html", "<html><p>docs</p></html>"},
        {"mw/favicon-64.png", "\x89PNG\r\n\x1a\n-the-icon-"s},
        {"mw/palette.json", "{\"ink\":\"#101820\"}"},
        {"mw/manifest.webmanifest", "{\"name\":\"Menhirwarden\"}"},
        {"mw/fonts/SourceSerif4.ttf", "\x00\x01\x00\x00\x00\x10glyphs"s},
        {"mw/fonts/SourceSerif4-latin-v1.woff2", "wOF2\x00\x01\x00\x00woff2-data"s},
        {"mw/fonts/OFL.txt", "SIL Open Font License"},
        {"mw/crest.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"mw/landing.webp", "RIFF\x10\x00\x00\x00WEBPVP8 "s},
        {"mw/share.jpg", "\xFF\xD8\xFF\xE0jfif"s},
        {"mw/big.bin", std::string(1 << 20, '\0')},
    };

    // Process id and test name together keep tests that run at the same time in separate folders.
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use view_ without
    // checking it; TearDown still runs and removes the folder.
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("mw-assets-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed run with the same process id may have left, since a stray file
        // would add an entry to the table.
        std::filesystem::remove_all(root_);
        for (const auto& [path, bytes] : FILES) {
            std::filesystem::create_directories((root_ / path).parent_path());
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before read_folder opens the file.
            std::ofstream(root_ / path, std::ios::binary) << bytes;
        }
        auto files = embed::read_folder(root_);
        ASSERT_TRUE(files) << files.message();
        files_ = std::move(*files);
        auto built = embed::build_table(files_);
        ASSERT_TRUE(built) << built.message();
        built_ = std::move(*built);
        view_ = std::make_unique<embed::TableView>(built_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Valid only after SetUp. Don't hold the reference across a call to truncate, which destroys
    // the view it came from.
    const EmbeddedAssetTable& table() const { return view_->table(); }

    // Cuts the stream of `key` short by `bytes` and rebuilds the view.
    void truncate(const std::string& key, std::uint32_t bytes) {
        for (auto& e : built_.entries) {
            // Only the entry's recorded length shrinks; the stored bytes stay as they are, and
            // another key that shares the stream keeps its full length. The key needs its leading
            // slash, and bytes must be less than the length. An unknown key changes nothing.
            if (e.key == key) e.length -= bytes;
        }
        view_ = std::make_unique<embed::TableView>(built_);
    }

    std::filesystem::path root_;
    std::vector<embed::SourceFile> files_;
    embed::BuiltTable built_;
    std::unique_ptr<embed::TableView> view_;
};

TEST_F(FixtureSite, EveryFileRoundTripsByteForByte) {
    // Catches extra files in the table, which the loop over FILES could not notice.
    ASSERT_EQ(files_.size(), FILES.size());
    for (const auto& [path, bytes] : FILES) {
        auto got = table().get("/" + path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(*got, bytes) << path;
    }
}

TEST_F(FixtureSite, EveryKeySitsAtItsOwnEntryAndNearMissesAreAbsent) {
    auto entries = table().iter();
    ASSERT_EQ(entries.size(), FILES.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string key(entries[i].first);
        // find returns a position in the same order as iter, so the entry at index i must be found
        // at i.
        ASSERT_EQ(table().find(key), std::optional<std::size_t>(i)) << key;
        // Every one-byte change of the key, and the key cut short or grown.
        for (std::size_t j = 0; j < key.size(); ++j) {
            std::string near = key;
            // Flipping the lowest bit turns '/' into '.' and 'a' into '`', for example. The
            // fixture must not hold two names that differ only in this way, or by one character at
            // the end, or a near miss would be a real key.
            near[j] = static_cast<char>(near[j] ^ 0x01);
            EXPECT_FALSE(table().get(near)) << near;
        }
        EXPECT_FALSE(table().find(key.substr(0, key.size() - 1)));
        EXPECT_FALSE(table().find(key + "x"));
    }
    EXPECT_FALSE(table().get(""));
}

TEST_F(FixtureSite, IdenticalFilesShareOneStream) {
    // One less than the number of files, because the two icons are stored once.
    EXPECT_EQ(built_.stream_count, FILES.size() - 1);
    std::map<std::string_view, std::string_view> stored;
    // iter hands out the compressed streams, whereas get returns decoded bytes. Comparing the data
    // pointers below therefore proves shared storage, and not just equal content.
    for (auto [key, stream] : table().iter()) stored[key] = stream;
    EXPECT_EQ(stored["/icon.png"].data(), stored["/mw/favicon-64.png"].data());
    EXPECT_EQ(table().get("/icon.png"), table().get("/mw/favicon-64.png"));
    // Each stream announces a 22-bit window in its first bits.
    for (auto [key, stream] : table().iter()) {
        ASSERT_FALSE(stream.empty()) << key;
        // Brotli fills each byte from its lowest bit, so the window code sits in the low four
        // bits, and the mask drops the unrelated bits above it.
        EXPECT_EQ(static_cast<unsigned char>(stream[0]) & 0x0F, 0x0B) << key;
    }
}

TEST_F(FixtureSite, ScriptDigestsCoverEveryScriptInOrder) {
    auto digests = table().script_digests("/index.html");
    // One for each of the two .js files under assets/. The order is that of the digest strings,
    // not of the file names.
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_TRUE(std::is_sorted(digests.begin(), digests.end()));
    for (const auto& d : digests) {
        // Eight characters for the opening quote and "sha256-", 44 for the base64 of 32 bytes, and
        // one for the closing quote: 8 + 44 + 1 = 53.
        EXPECT_EQ(d.size(), 53u) << d;
        EXPECT_TRUE(d.starts_with("'sha256-") && d.ends_with("'")) << d;
    }
    EXPECT_NE(std::find(digests.begin(), digests.end(), embed::script_digest(FILES.at("assets/main-abc.js"))),
              digests.end());
    // The page map is empty: every page gets the same list.
    EXPECT_EQ(table().script_digests("/how-to-play.html"), digests);
    EXPECT_EQ(table().script_digests("/nothing"), digests);
}

TEST(ScriptDigest, IsTheBase64OfTheSha256) {
    // The single quotes belong to the result, as a Content-Security-Policy source list requires
    // them around a hash.
    EXPECT_EQ(embed::script_digest("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST_F(FixtureSite, ATruncatedStreamCountsAsAbsentAndTheLookUpFallsBack) {
    // The path has no extension, so it normally resolves to how-to-play.html. With that stream cut
    // short, the lookup must move on to the index page and not serve partial text or fail.
    truncate("/how-to-play.html", 3);
    EXPECT_FALSE(table().get("/how-to-play.html"));
    auto page = resolve_asset(table(), "/how-to-play");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bytes, FILES.at("index.html"));
    EXPECT_EQ(page->mime, "text/html");
}

TEST(DecompressStream, RefusesDamagedStreams) {
    const std::string stream = embed::brotli_compress("a stream of words, words and more words");
    ASSERT_TRUE(decompress_stream(stream));
    EXPECT_FALSE(decompress_stream(""));
    EXPECT_FALSE(decompress_stream(stream.substr(0, stream.size() - 1)));
    EXPECT_FALSE(decompress_stream(stream + "x"));  // stray bytes after the end
    std::string flipped = stream;
    // Brotli carries no checksum, so a damaged stream may still decode. The check below accepts
    // either a refusal or a different text, but not the original.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0xFF);
    auto damaged = decompress_stream(flipped);
    EXPECT_TRUE(!damaged || *damaged != "a stream of words, words and more words");
    // An empty file still compresses to a stream of at least one byte and decodes to an empty
    // string. That is a success, unlike the zero-length stream refused above.
    EXPECT_EQ(decompress_stream(embed::brotli_compress("")), std::optional<std::string>(""));
}

TEST(EmbeddedAssetTable, DecodesIntoABufferOfTheFilesOwnSize) {
    const std::string file(100'000, 'z');  // a few bytes once stored
    auto built = embed::build_table({{"/index.html", "<!doctype html>"}, {"/big.txt", file}});
    ASSERT_TRUE(built) << built.message();
    // size is the decoded length, not the stored one: "<!doctype html>" has 15 characters.
    for (const auto& e : built->entries) EXPECT_EQ(e.size, e.key == "/big.txt" ? file.size() : 15u) << e.key;
    embed::TableView view(*built);
    auto got = view.table().get("/big.txt");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, file);
    // Decoded into a buffer of exactly that size: one that starts small and
    // grows copies the file each time and ends up to twice as large.
    EXPECT_EQ(got->capacity(), file.size());
}

TEST(EmbeddedAssetTable, AnEmptyTableHoldsNothing) {
    EmbeddedAssetTable empty;
    EXPECT_FALSE(empty.get("/index.html"));
    EXPECT_TRUE(empty.iter().empty());
    EXPECT_TRUE(empty.script_digests("/index.html").empty());
    // "/" maps to /index.html, which is also the last fallback, so an empty table has nothing left
    // to serve.
    EXPECT_FALSE(resolve_asset(empty, "/"));
}

TEST(EmbeddedAssetTable, AnEntryPointingPastTheBlobIsAbsent) {
    const std::string blob = embed::brotli_compress("<!doctype html>");
    const DisplacementPair pairs[] = {{0, 0}};
    // Starting at offset 4 with the length of the whole blob, the range ends four bytes past its
    // end. The key itself is intact, so find succeeds and it is get that must refuse the range.
    const AssetEntry entries[] = {{"/index.html", 4, static_cast<std::uint32_t>(blob.size())}};
    EmbeddedAssetTable table(1, pairs, entries, blob, {});
    ASSERT_TRUE(table.find("/index.html"));
    EXPECT_FALSE(table.get("/index.html"));
}

struct ResolveCase {
    const char* path;
    const char* file;  // fixture file served, or nullptr for none
    const char* mime;
};

// The rows fall into groups: page names without .html or index.html, spellings that normalise to
// one key, and paths that match no key and so get the index page. A ".." segment is not collapsed,
// so /mw/../mw/palette.json ends at the index page even though the file exists. The expected type
// belongs to the file served, not to the path requested.
TEST_F(FixtureSite, ResolvesPathsWithTheirFallbacksAndTypes) {
    const ResolveCase cases[] = {
        {"/", "index.html", "text/html"},
        {"", "index.html", "text/html"},
        {"/index.html", "index.html", "text/html"},
        {"/how-to-play", "how-to-play.html", "text/html"},
        {"how-to-play", "how-to-play.html", "text/html"},
        {"/docs", "docs/index.html", "text/html"},
        {"/docs/", "docs/index.html", "text/html"},
        {"/mw/palette.json", "mw/palette.json", "application/json"},
        {"mw/palette.json", "mw/palette.json", "application/json"},
        {"/mw//palette.json", "mw/palette.json", "application/json"},
        {"//mw/palette.json", "mw/palette.json", "application/json"},
        {"/mw/./palette.json", "mw/palette.json", "application/json"},
        {"/mw/palette.json/", "mw/palette.json", "application/json"},
        {"/mw\\palette.json", "mw/palette.json", "application/json"},
        {"/%6Dw/%70alette%2Ejson", "mw/palette.json", "application/json"},
        {"/mw%2Fpalette.json", "mw/palette.json", "application/json"},
        {"/mw/../mw/palette.json", "index.html", "text/html"},
        {"/../index.html", "index.html", "text/html"},
        {"./mw/palette.json", "index.html", "text/html"},
        {"C:/mw/palette.json", "index.html", "text/html"},
        {"\\\\server\\share\\mw\\palette.json", "index.html", "text/html"},
        {"/mw/%FF", "index.html", "text/html"},
        {"/no/such/page", "index.html", "text/html"},
        {"/hall.css", "hall.css", "text/css"},
        {"/assets/main-abc.js", "assets/main-abc.js", "text/javascript"},
        {"/icon.png", "icon.png", "image/png"},
        {"/mw/favicon-64.png", "mw/favicon-64.png", "image/png"},
        {"/mw/landing.webp", "mw/landing.webp", "image/webp"},
        {"/mw/share.jpg", "mw/share.jpg", "image/jpeg"},
        {"/mw/fonts/SourceSerif4.ttf", "mw/fonts/SourceSerif4.ttf", "application/font-sfnt"},
        {"/mw/fonts/SourceSerif4-latin-v1.woff2", "mw/fonts/SourceSerif4-latin-v1.woff2", "application/font-woff"},
        {"/mw/fonts/OFL.txt", "mw/fonts/OFL.txt", "text/plain"},
        {"/mw/manifest.webmanifest", "mw/manifest.webmanifest", "text/html"},
        {"/mw/crest.svg", "mw/crest.svg", "image/svg+xml"},
        {"/mw/big.bin", "mw/big.bin", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        auto got = resolve_asset(table(), c.path);
        ASSERT_TRUE(got) << c.path;
        EXPECT_EQ(got->bytes, FILES.at(c.file)) << c.path;
        EXPECT_EQ(got->mime, c.mime) << c.path;
    }
}

TEST_F(FixtureSite, PagesComeOutAsValidUtf8) {
    auto page = resolve_asset(table(), "/broken.html");
    ASSERT_TRUE(page);
    // 0xE9 announces a three-byte sequence but a space follows, which gives one U+FFFD. F0 9F 98
    // is a valid start cut off by '<', so its three bytes also give just one.
    EXPECT_EQ(page->bytes, "<!doctype html><p>caf\xEF\xBF\xBD \xEF\xBF\xBD</p>");
    // Other files keep their bytes as stored.
    EXPECT_EQ(resolve_asset(table(), "/icon.png")->bytes, FILES.at("icon.png"));
}

TEST(ResolveAsset, WithoutAnIndexPageUnknownPathsAreNotFound) {
    const std::string blob = embed::brotli_compress("a{}");
    const DisplacementPair pairs[] = {{0, 0}};
    const AssetEntry entries[] = {{"/a.css", 0, static_cast<std::uint32_t>(blob.size())}};
    EmbeddedAssetTable table(42, pairs, entries, blob, {});
    ASSERT_TRUE(table.find("/a.css"));
    EXPECT_TRUE(resolve_asset(table, "/a.css"));
    // Neither /b.css nor /index.html is in this table, so the fallback finds nothing and the
    // result is empty.
    EXPECT_FALSE(resolve_asset(table, "/b.css"));
}

// Repeated and trailing slashes and inner "." segments go away, backslashes become slashes, and
// escapes are decoded: %41%2f%42 gives A/B. Malformed escapes such as %zz or a lone % stay as
// text. "..", a leading "." and a drive prefix are kept in the key, so such a path matches no
// ordinary file name.
TEST(AssetKey, NormalisesRequestPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/index.html"},          {"", "/index.html"},           {"/a/b", "/a/b"},
        {"a//b/", "/a/b"},             {"/a/./b", "/a/b"},            {"/a/../b", "/a/../b"},
        {"./a", "/./a"},               {"/a\\b", "/a/b"},             {"/%41%2f%42", "/A/B"},
        {"/%zz", "/%zz"},              {"/%4", "/%4"},                {"/a%", "/a%"},
        {"/caf%C3%A9", "/caf\xC3\xA9"}, {"/%C3", "/\xEF\xBF\xBD"},     {"C:/x", "C:/x"},
    };
    for (auto [path, key] : cases) EXPECT_EQ(asset_key_for_path(path), key) << path;
}

// A replacement covers the longest prefix that could still have begun a valid character. E2 82 is
// such a prefix, so it yields one. After ED only 80 to 9F may follow, so ED A0 80 breaks at once
// and yields three; F4 90 80 80 yields four in the same way, because F4 allows at most 8F.
TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPart) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xC3", "a\xEF\xBF\xBD"},
        {"\xE2\x82z", "\xEF\xBF\xBDz"},                                  // a cut-short sequence is one U+FFFD
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},        // surrogates are not UTF-8
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                        // overlong
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

TEST(AssetContentType, SignaturesComeBeforeSuffixes) {
    // In a RIFF file the four size bytes are skipped and the tag after them decides, so WAVE gives
    // an audio type even under a .webp name. "<bodyguard>" shows that a tag name must end where
    // the signature does. A plain XML declaration is the exception to the order: the .svg suffix
    // refines it to image/svg+xml. Content without a signature, including empty content, goes by
    // suffix, and an unknown or absent suffix gives text/html.
    const std::tuple<std::string, const char*, const char*> cases[] = {
        {"\x89PNG\r\n\x1a\nxxxx", "data.json", "image/png"},
        {"\xFF\xD8\xFF\xDB", "photo.jpg", "image/jpeg"},
        {"RIFF\x00\x00\x00\x00WEBPVP8L"s, "x.webp", "image/webp"},
        {"RIFF\x00\x00\x00\x00WAVEfmt "s, "x.webp", "audio/x-wav"},
        {"wOFFxxxx", "f.woff", "application/font-woff"},
        {"OTTOxxxx", "f.otf", "application/font-sfnt"},
        {"  <!DOCTYPE HTML><html>", "page.txt", "text/html"},
        {"<bodyguard>", "notes.txt", "text/plain"},
        {"<?xml version=\"1.0\"?>", "feed.xml", "text/xml"},
        {"<?xml version=\"1.0\"?><svg/>", "a.svg", "image/svg+xml"},
        {"#!/bin/sh\necho", "run.js", "text/x-shellscript"},
        {"%PDF-1.7", "doc.txt", "application/pdf"},
        {"export {}", "m.mjs", "text/javascript"},
        {"a{}", "s.less", "text/css"},
        {"a,b", "t.csv", "text/csv"},
        {"{}", "l.jsonld", "application/ld+json"},
        {"{}", "m.webmanifest", "text/html"},
        {"text", "LICENSE", "text/html"},
        {"text", "archive.unknown", "text/html"},
        {"", "empty.css", "text/css"},
    };
    for (const auto& [bytes, path, mime] : cases) EXPECT_EQ(asset_content_type(bytes, path), mime) << path;
}

}  // namespace
}  // namespace mw
