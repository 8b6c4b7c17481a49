// The build-time generator: folder reading, the perfect hash, the streams and
// the generated record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_record.hpp"
#include "table_builder.hpp"

namespace mw::embed {
namespace {

// Checks the generator one function at a time, each on the kind of input the step before it would
// produce: keyed files from a folder, slots for their keys, a packed table printed as C++ source,
// and a header of literals made from a JSON configuration. Refusals are often matched by a
// fragment of the message, so a failure for the wrong reason does not pass. The record tests share
// a fixture that loads the configuration named by MW_APP_CONFIG, and their expected literals
// follow that file.
std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("mw-embed-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReadFolder, KeysAreSlashPrefixedRelativePathsInOrder) {
    auto dir = scratch("read");
    // The files are created in a different order from the one expected below, so the result has to
    // be sorted. The order is by byte value: 'A' (65) comes before 'b' (98), which puts the
    // upper-case folder first, and the case of names is kept.
    for (const char* rel : {"index.html", "b/z.js", "b/a.css", "A/Upper.PNG"}) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << rel;
    }
    // A folder without files must add no key, so the expected list stays at four.
    std::filesystem::create_directories(dir / "empty");
    auto files = read_folder(dir);
    ASSERT_TRUE(files) << files.message();
    std::vector<std::string> keys;
    for (const auto& f : *files) keys.push_back(f.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/A/Upper.PNG", "/b/a.css", "/b/z.js", "/index.html"}));
    // Each file holds its own relative path, so this shows that key and contents stay paired after
    // sorting.
    EXPECT_EQ(files->at(1).bytes, "b/a.css");
    std::filesystem::remove_all(dir);

    // The parent was removed just above, so the folder cannot exist. That has to be a failure, not
    // an empty list.
    EXPECT_FALSE(read_folder(dir / "missing"));
}

TEST(BuildTable, NeedsAnIndexPage) {
    auto built = build_table({{"/a.js", "1"}});
    ASSERT_FALSE(built);
    EXPECT_NE(built.message().find("index.html"), std::string::npos);
}

TEST(PerfectHash, OnePairPerFiveKeysAndEveryKeyInItsOwnEntry) {
    // The sizes sit on both sides of the rounding steps: 5 keys need (5 + 4) / 5 = 1 pair and 6
    // need 2; 70 need 14 and 71 need 15.
    for (std::size_t n : {1, 4, 5, 6, 70, 71, 500, 3000}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
        auto phf = build_perfect_hash(keys, DEFAULT_SEED);
        ASSERT_TRUE(phf) << n << ": " << phf.message();
        EXPECT_EQ(phf->pairs.size(), (n + 4) / 5) << n;
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < n; ++i) {
            // The lookup works from the key, the pairs and the count alone. It must land on the
            // slot the builder recorded, or an entry would be stored in one place and looked for
            // in another.
            auto slot = perfect_hash_slot(phf->key, phf->pairs, n, keys[i]);
            ASSERT_TRUE(slot);
            EXPECT_EQ(*slot, phf->slot_of[i]);
            slots.insert(*slot);
        }
        EXPECT_EQ(slots.size(), n) << "two keys share an entry";
    }
}

TEST(PerfectHash, IsRepeatableAndRefusesDuplicates) {
    std::vector<std::string> keys = {"/index.html", "/a.js", "/b.css"};
    auto a = build_perfect_hash(keys, DEFAULT_SEED);
    auto b = build_perfect_hash(keys, DEFAULT_SEED);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->slot_of, b->slot_of);

    // Equal keys hash alike under any seed, so no search could separate them. The builder has to
    // report the repeated key by name.
    auto dup = build_perfect_hash(std::vector<std::string>{"/a", "/b", "/a"}, DEFAULT_SEED);
    ASSERT_FALSE(dup);
    EXPECT_NE(dup.message().find("/a"), std::string::npos);
    // No keys is a success with no pairs, in line with (0 + 4) / 5 = 0.
    EXPECT_TRUE(build_perfect_hash(std::vector<std::string>{}, DEFAULT_SEED)->pairs.empty());
}

TEST(BuildTable, VerifiesAgainstItsFilesAndEmitsTheDescriptor) {
    std::vector<SourceFile> files = {{"/index.html", "<!doctype html>"}, {"/a.js", "let a;"}, {"/b.js", "let a;"}};
    auto built = build_table(files);
    ASSERT_TRUE(built) << built.message();
    // Three files but two different contents: equal bodies share one stream.
    EXPECT_EQ(built->stream_count, 2u);
    EXPECT_EQ(built->script_digests.size(), 1u);  // the two scripts are the same text
    EXPECT_TRUE(verify_table(*built, files));

    // A changed file no longer reads back.
    files[0].bytes = "<!doctype html>!";
    EXPECT_FALSE(verify_table(*built, files));

    const std::string source = emit_table_source(*built, "/out/embedded_assets.bin");
    // The directive stands inside a string literal of the generated source, so its quotes are
    // escaped there, and escaped once more here.
    EXPECT_NE(source.find(".incbin \\\"/out/embedded_assets.bin\\\""), std::string::npos);
    EXPECT_NE(source.find("EmbeddedAssetTable embedded_asset_table()"), std::string::npos);
    for (const auto& f : files) EXPECT_NE(source.find("\"" + f.key + "\""), std::string::npos);
    // Each entry: key, offset and length of its stream, and the file's own size.
    EXPECT_TRUE(std::regex_search(source, std::regex(R"(\{"/index\.html", \d+u, \d+u, 15u\},)"))) << source;
    // The last number is the size of "let a;". The entry above still says 15, because the table
    // was built before files[0] grew. Offsets and stream lengths depend on the packing, so any
    // digits match.
    EXPECT_TRUE(std::regex_search(source, std::regex(R"(\{"/a\.js", \d+u, \d+u, 6u\},)"))) << source;
}

TEST(CppLiteral, EscapesWhatCouldEndOrBendTheLiteral) {
    EXPECT_EQ(cpp_literal("plain/path.js"), "\"plain/path.js\"");
    EXPECT_EQ(cpp_literal("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Octal escapes end after three digits, so a digit that follows cannot be drawn into them, as
    // it could with \x. Newline is 10 = 012, '?' is 63 = 077 and 0xFF is 377; escaping '?' also
    // rules out trigraphs.
    EXPECT_EQ(cpp_literal("x\n?\xFF"), "\"x\\012\\077\\377\"");
}

TEST(MinisignPubkey, AcceptsOnlyAnEd25519KeyFile) {
    // "untrusted comment: ...\n" + base64("Ed" + 8-byte id + 32-byte key) + "\n", in base64.
    const std::string good =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQjdDMUM1NjFBRDQ1QzgzQgpSV1E3eUVXdFljWEJ0N2t4ZExQU3la"
        "VVFZN1dYUnAyd3hLL0JhYk41dUliRnUrQjBHVVdOak9Kdgo=";
    EXPECT_TRUE(check_minisign_pubkey(good));
    // 148 is a multiple of four, so the cut leaves whole base64 groups; the text is just too
    // short.
    EXPECT_FALSE(check_minisign_pubkey(good.substr(0, 148)));
    std::string bad_char = good;
    bad_char[10] = '!';
    EXPECT_FALSE(check_minisign_pubkey(bad_char));
    // Right length, but the text of something else.
    EXPECT_FALSE(check_minisign_pubkey(std::string(152, 'A')));
}

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = nlohmann::json::parse(read_text(MW_APP_CONFIG));
        dir_ = std::filesystem::path(MW_APP_CONFIG).parent_path();
    }
    // Without a key the record takes the one in the configuration; a key given here stands in for
    // it.
    Result<std::string> emit(const nlohmann::json& cfg, std::optional<std::string> key = std::nullopt) {
        return emit_app_record(cfg.dump(), dir_, key);
    }
    nlohmann::json config_;
    std::filesystem::path dir_;
};

TEST_F(RecordTest, TheProjectConfigurationGivesItsLiterals) {
    auto header = emit(config_);
    ASSERT_TRUE(header) << header.message();
    EXPECT_NE(header->find("PRODUCT_NAME = \"Menhirwarden\""), std::string::npos);
    EXPECT_NE(header->find("VERSION = \"0.1.12\""), std::string::npos);
    EXPECT_NE(header->find("UPDATER_PUBKEY = \"" + config_["plugins"]["updater"]["pubkey"].get<std::string>() + "\""),
              std::string::npos);
    // A size of zero would mean that no icon bytes reached the header.
    EXPECT_EQ(header->find("ICON_PNG_SIZE = 0;"), std::string::npos);
}

TEST_F(RecordTest, ABuildMayChooseItsOwnUpdaterKey) {
    auto other = config_["plugins"]["updater"]["pubkey"].get<std::string>();
    auto header = emit(config_, other);
    ASSERT_TRUE(header);
    EXPECT_FALSE(emit(config_, std::string("not a key")));
}

TEST_F(RecordTest, ABuildMayChooseItsOwnVersion) {
    auto header = emit_app_record(config_.dump(), dir_, std::nullopt, std::string("0.3.0-test.1"));
    ASSERT_TRUE(header) << header.message();
    EXPECT_NE(header->find("VERSION = \"0.3.0-test.1\""), std::string::npos);
    // An empty override counts as none, so the configuration's version stays.
    auto unchanged = emit_app_record(config_.dump(), dir_, std::nullopt, std::string());
    ASSERT_TRUE(unchanged);
    EXPECT_NE(unchanged->find("VERSION = \"0.1.12\""), std::string::npos);
    auto refused = emit_app_record(config_.dump(), dir_, std::nullopt, std::string("0.3"));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("invalid version"), std::string::npos) << refused.message();
}

TEST_F(RecordTest, RefusesAConfigurationItCannotTrust) {
    struct Case {
        const char* what;
        // Changes one thing in an otherwise good configuration, so the expected message can be
        // tied to that change.
        std::function<void(nlohmann::json&)> damage;
        const char* message_part;
    };
    const Case cases[] = {
        {"bad version", [](auto& c) { c["version"] = "0.1"; }, "invalid version"},
        {"missing identifier", [](auto& c) { c.erase("identifier"); }, "identifier"},
        {"bad identifier", [](auto& c) { c["identifier"] = "menhirwarden"; }, "reverse-domain"},
        {"plain http feed", [](auto& c) { c["plugins"]["updater"]["endpoints"] = {"http://x.test/latest.json"}; }, "https"},
        {"no feed", [](auto& c) { c["plugins"]["updater"]["endpoints"] = nlohmann::json::array(); }, "endpoints"},
        {"short key", [](auto& c) { c["plugins"]["updater"]["pubkey"] = "abc"; }, "152"},
        {"signature flag", [](auto& c) { c["plugins"]["updater"]["requireSignedVersion"] = "yes"; }, "requireSignedVersion"},
        {"missing icon", [](auto& c) { c["bundle"]["icon"] = {"icons/none.png"}; }, "not a PNG"},
        {"no authors", [](auto& c) { c["package"]["authors"] = nlohmann::json::array(); }, "authors"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        nlohmann::json cfg = config_;
        c.damage(cfg);
        auto header = emit(cfg);
        ASSERT_FALSE(header) << c.what;
        EXPECT_NE(header.message().find(c.message_part), std::string::npos) << c.what << ": " << header.message();
    }
    // Text that is not JSON must come back as a failed result; an exception from the parser would
    // fail the test.
    EXPECT_FALSE(emit_app_record("[1,2", dir_, std::nullopt));
}

}  // namespace
}  // namespace mw::embed
