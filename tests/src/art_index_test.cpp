// The art cache's pure rules and its disk work: paths and names, the strict
// index reader, the roots and blobs, atomic writes, clean-up and statistics.
// Nothing here talks to a server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "art.hpp"
#include "support/art_fixture.hpp"
#include "support/files.hpp"

namespace fs = std::filesystem;
using namespace mw::test;

namespace {

// BlobNamesAndDigest checks these two digests as those of no bytes and of "abc". A blob named
// SHA_ABC that holds "abc" is therefore a matching one, while SHA_EMPTY also serves as a second
// valid name wherever a test needs two.
const std::string SHA_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string SHA_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

}  // namespace

// --- Paths and names.

TEST(ArtPaths, ArtPathRule) {
    struct Case {
        std::string path;
        bool art;
    };
    // The bare prefixes with their slash pass, so the rule judges the shape of a path and not
    // whether it names a file. The prefix is case-sensitive and must stand at the very start,
    // which is why "/game/art/x.png" fails. Two dots in a row are refused even inside a name, as
    // in "a..b.png", and a percent sign is refused outright, so "%2e" never has to be decoded to
    // find a hidden dot.
    const Case cases[] = {
        {"/art/", true},
        {"/mw-art/", true},
        {"/art/sky/day.0123456789ab.png", true},
        {"/mw-art/ui/Frame_2-b.webp", true},
        {"/art", false},
        {"/mw-art", false},
        {"/Art/x.png", false},
        {"/art/a..b.png", false},
        {"/art/../etc/passwd", false},
        {"/art/a%2e.png", false},
        {"/art/a b.png", false},
        {"/art/caf\xc3\xa9.png", false},
        {"/art/x.png?v=1", false},
        {"/art/@evil.example/x", false},
        {"/art/x:80", false},
        {"/game/art/x.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mw::is_art_path(c.path), c.art) << c.path;
}

TEST(ArtPaths, NameStamp) {
    struct Case {
        std::string path;
        std::optional<std::string> stamp;
    };
    // A stamp is a part between dots, in the last segment of an /art/ path, with exactly twelve
    // lower-case hex digits. For "a.0123456789ab.fedcba987654.png" the parts are a, 0123456789ab,
    // fedcba987654 and png; the first is skipped and the next one that fits wins. The rows with
    // eleven and thirteen digits fix the length, and the last row shows that no extension has to
    // follow.
    const Case cases[] = {
        {"/art/frame.0123456789ab.png", "0123456789ab"},
        {"/art/x/a.b.0123456789ab.c.webp", "0123456789ab"},
        {"/art/a.0123456789ab.fedcba987654.png", "0123456789ab"},
        {"/art/x.0123456789AB.png", std::nullopt},
        {"/art/0123456789ab.png", std::nullopt},  // the first part never counts
        {"/art/0123456789ab", std::nullopt},
        {"/art/x.0123456789a.png", std::nullopt},
        {"/art/x.0123456789abc.png", std::nullopt},
        {"/art/0123456789ab.0123456789ab/", std::nullopt},  // the segment after the last "/" is empty
        {"/mw-art/frame.0123456789ab.png", std::nullopt},
        {"/art/x.png.0123456789ab", "0123456789ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(mw::name_stamp(c.path), c.stamp) << c.path;
}

TEST(ArtPaths, AudioStem) {
    struct Case {
        std::string name;
        std::optional<std::string> stem;
    };
    // This rule is looser than name_stamp on the digits, since "0123456789AB" counts here, but
    // strict on the extension: lower-case ogg or mp3. Just the part directly before the extension
    // is cut, so "/art/sfx/a.b.fedcba987654.ogg" gives "/art/sfx/a.b". The last row has a stamp
    // with nothing in front of it, which leaves no stem.
    const Case cases[] = {
        {"/art/sfx/bell.0123456789ab.ogg", "/art/sfx/bell"},
        {"/art/sfx/bell.0123456789AB.mp3", "/art/sfx/bell"},
        {"/art/sfx/a.b.fedcba987654.ogg", "/art/sfx/a.b"},
        {"/art/sfx/bell.ogg", std::nullopt},
        {"/art/sfx/bell.0123456789ab.OGG", std::nullopt},
        {"/art/sfx/bell.0123456789ab.wav", std::nullopt},
        {"/art/sfx/bell.0123456789ag.ogg", std::nullopt},
        {"0123456789ab.ogg", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(mw::audio_stem(c.name), c.stem) << c.name;
}

TEST(ArtPaths, BlobNamesAndDigest) {
    EXPECT_EQ(mw::sha256_hex(""), SHA_EMPTY);
    EXPECT_EQ(mw::sha256_hex("abc"), SHA_ABC);
    EXPECT_EQ(mw::sha256_hex(std::string("a\0b", 3)), mw::sha256_hex(std::string("a\0b", 3)));
    // A digest that stopped at the NUL byte would hash "a" alone and equal the right-hand side.
    // The explicit length 3 is there for the same reason: a std::string built from the bare
    // literal would end at the NUL.
    EXPECT_NE(mw::sha256_hex(std::string("a\0b", 3)), mw::sha256_hex("a"));
    EXPECT_TRUE(mw::is_blob_name(SHA_ABC));
    EXPECT_FALSE(mw::is_blob_name(SHA_ABC.substr(1)));
    EXPECT_FALSE(mw::is_blob_name(SHA_ABC + "0"));
    std::string upper = SHA_ABC;
    // The digest begins with "b", so this changes its case and nothing else; the refusal below can
    // come only from the letter case.
    upper[0] = 'B';
    EXPECT_FALSE(mw::is_blob_name(upper));
    // 63 letters and a slash make the right length of 64, so the check of the characters has to
    // refuse it. A slash let through would turn a name into a path.
    EXPECT_FALSE(mw::is_blob_name(std::string(63, 'a') + "/"));
}

TEST(ArtPaths, TemporaryNames) {
    // A temporary name is a blob name or "index", followed by ".tmp" and at least one digit, with
    // nothing after the digits. "notes.tmp1" fails on its front and ".tmp1x" on its tail. Clean-up
    // by age depends on this rule, so a looser one would let it delete files that the cache did
    // not write.
    EXPECT_TRUE(mw::is_temporary_name(SHA_ABC + ".tmp12345"));
    EXPECT_TRUE(mw::is_temporary_name("index.tmp0"));
    EXPECT_FALSE(mw::is_temporary_name(SHA_ABC));
    EXPECT_FALSE(mw::is_temporary_name(SHA_ABC + ".tmp"));
    EXPECT_FALSE(mw::is_temporary_name(SHA_ABC + ".tmp1x"));
    EXPECT_FALSE(mw::is_temporary_name("index.json"));
    EXPECT_FALSE(mw::is_temporary_name("notes.tmp1"));
}

// --- The index reader.

TEST(ArtIndexReader, AcceptedForms) {
    const std::string plain = R"({"version":1,"id":"e7","entries":[{"path":"/art/a.png","sha256":")" + SHA_ABC +
                              R"(","bytes":3}]})";
    const std::string cases[] = {
        plain,
        " \t\r\n" + plain + "\n\t ",
        R"({"entries":[{"bytes":3,"sha256":")" + SHA_ABC + R"(","path":"/art/a.png"}],"id":"e7","version":1})",
        R"([1,"e7",[["/art/a.png",")" + SHA_ABC + R"(",3]]])",
        R"({"version":1,"id":"e7","entries":[["/art/a.png",")" + SHA_ABC + R"(",3]]})",
        R"({"x":[1,{"y":null}],"version":1,"x":"again","id":"e7","entries":[{"path":"/art/a.png","n":{"path":1,"path":2},"sha256":")" +
            SHA_ABC + R"(","bytes":3}]})",
        R"({"version":1,"id":"e\u0037","entries":[{"path":"\/art\/a.png","sha256":")" + SHA_ABC +
            R"(","bytes":3}]})",
    };
    for (const auto& text : cases) {
        auto index = mw::index_from_json(text);
        // ASSERT stops the test on a refused text, because the lines below dereference the result.
        // The size check further down protects entries[0] in the same way.
        ASSERT_TRUE(index) << text << ": " << index.message();
        EXPECT_EQ(index->version, 1u);
        EXPECT_EQ(index->id, "e7");
        ASSERT_EQ(index->entries.size(), 1u);
        EXPECT_EQ(index->entries[0].path, "/art/a.png");
        EXPECT_EQ(index->entries[0].sha256, SHA_ABC);
        EXPECT_EQ(index->entries[0].bytes, 3u);
    }
}

TEST(ArtIndexReader, FieldRanges) {
    // These are the largest values that fit: 2^32 - 1 for the version and 2^64 - 1 for the bytes.
    // RefusedTexts holds both numbers raised by one. The digest "s" passes as well, so the reader
    // checks the form of a field and leaves the shape of a digest to its callers.
    auto big = mw::index_from_json(R"({"version":4294967295,"id":"","entries":[["/p","s",18446744073709551615]]})");
    ASSERT_TRUE(big) << big.message();
    EXPECT_EQ(big->version, 4294967295u);
    EXPECT_EQ(big->entries[0].bytes, 18446744073709551615u);
    auto empty = mw::index_from_json(R"({"version":2,"id":"","entries":[]})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->version, 2u);  // the version is judged by the callers
    EXPECT_TRUE(empty->entries.empty());
}

TEST(ArtIndexReader, RefusedTexts) {
    // A complete entry that the reader would accept, so in the last row below the comma after it
    // is the sole cause of the refusal.
    const std::string entry = R"({"path":"/art/a.png","sha256":"s","bytes":3})";
    // The rows go from text around the value, through repeated, missing and mistyped fields, to
    // broken strings. A form feed is not JSON white space, unlike the tab and line breaks in
    // AcceptedForms. A known field may not repeat even with an equal value. Numbers must be plain
    // digits: 1.0 and 1e0 equal one, and -0 equals zero, yet all three are refused. A lone
    // surrogate, whether high or low, has no UTF-8 form and fails too.
    const std::string cases[] = {
        "",
        " \n",
        "\xEF\xBB\xBF" R"({"version":1,"id":"","entries":[]})",
        "\f" R"({"version":1,"id":"","entries":[]})",
        R"({"version":1,"id":"","entries":[]} x)",
        R"({"version":1,"id":"","entries":[]}{})",
        R"({"version":1,"version":1,"id":"","entries":[]})",
        R"({"version":1,"id":"","entries":[{"path":"/a","path":"/a","sha256":"s","bytes":3}]})",
        R"({"version":1,"id":"","entries":[],"entries":[]})",
        R"({"version":1,"id":""})",
        R"({"version":1,"id":"","entries":[{"path":"/art/a.png","sha256":"s"}]})",
        R"({"version":1.0,"id":"","entries":[]})",
        R"({"version":1e0,"id":"","entries":[]})",
        R"({"version":-0,"id":"","entries":[]})",
        R"({"version":-1,"id":"","entries":[]})",
        R"({"version":"1","id":"","entries":[]})",
        R"({"version":null,"id":"","entries":[]})",
        R"({"version":4294967296,"id":"","entries":[]})",
        R"({"version":1,"id":null,"entries":[]})",
        R"({"version":1,"id":7,"entries":[]})",
        R"({"version":1,"id":"","entries":{}})",
        R"({"version":1,"id":"","entries":[["/a","s",18446744073709551616]]})",
        R"({"version":1,"id":"","entries":[["/a","s"]]})",
        R"({"version":1,"id":"","entries":[["/a","s",1,2]]})",
        R"({"version":1,"id":"","entries":[null]})",
        R"({"version":1,"id":"\ud800","entries":[]})",
        R"({"version":1,"id":"\udc00x","entries":[]})",
        "{\"version\":1,\"id\":\"\x01\",\"entries\":[]}",
        "{\"version\":1,\"id\":\"\xff\",\"entries\":[]}",
        R"({"version":1,"id":"",'entries':[]})",
        R"([1,""])",
        R"([1,"",[],4])",
        R"("index")",
        R"({"version":1,"id":"","entries":[)" + entry + R"(,]})",
    };
    for (const auto& text : cases) EXPECT_FALSE(mw::index_from_json(text)) << text;
}

TEST(ArtIndexReader, PathMapKeepsLastEntryPerPath) {
    std::vector<mw::Entry> entries{{"/art/a.png", "one", 1}, {"/art/b.png", "two", 2}, {"/art/a.png", "three", 3},
                                   {"/art/A.png", "four", 4}};
    // Four entries give three keys: "three" replaces "one" for "/art/a.png", and "/art/A.png"
    // stays apart because paths are compared with their case.
    auto data = mw::parse_index(mw::Index{1, "id-9", entries});
    EXPECT_EQ(data.id, "id-9");
    EXPECT_EQ(data.paths.size(), 3u);
    EXPECT_EQ(data.paths.at("/art/a.png"), "three");
    EXPECT_EQ(data.paths.at("/art/A.png"), "four");
}

// --- Roots and blobs.

class ArtRoots : public ::testing::Test {
protected:
    // Declared first, because the initialisers of installed and cache call dir.path() and members
    // are initialised in the order of their declaration. The two paths are just names at this
    // point; no folder is made for them here.
    TempDir dir{"mw-art-test"};
    fs::path installed = dir.path() / "art";
    fs::path cache = dir.path() / "data" / "art-cache";

    // Index files have to be written before this call, since the cache loads them when it is
    // created. Blobs may come later, because they are looked up on disk at each read. Calling it
    // twice in one test gives two caches over the same folders.
    std::shared_ptr<mw::ArtCache> make(bool with_installed = true) {
        return mw::art_cache_new("http://127.0.0.1:9", with_installed ? std::optional<fs::path>(installed)
                                                                       : std::nullopt,
                                 cache);
    }
};

TEST_F(ArtRoots, NoInstalledRoot) {
    auto art = make(false);
    EXPECT_TRUE(fs::is_directory(cache / "blobs"));
    EXPECT_EQ(mw::installed_files(*art), 0u);
    // With neither an installed nor a cached index there is no id at all. That differs from an
    // index whose id is the empty string, which CachedIndexBecomesLiveAtStart covers.
    EXPECT_EQ(mw::index_id(*art), std::nullopt);
    EXPECT_EQ(art->live, nullptr);
    // Written after the cache was built, so read_blob can find it only by looking at the disk now
    // and not in a list made at the start.
    write_file(cache / "blobs" / SHA_ABC, "abc");
    auto blob = mw::read_blob(*art, SHA_ABC);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->bytes, "abc");
    EXPECT_EQ(blob->source, mw::ArtSource::Cache);
}

TEST_F(ArtRoots, InstalledIndexLoadedAndCounted) {
    write_file(installed / "index.json",
               index_text("inst-1", {{"/art/a.png", SHA_ABC, 3}, {"/art/b.png", SHA_EMPTY, 0}, {"/art/a.png", SHA_ABC, 3}}));
    auto art = make();
    // The count is of distinct paths: three entries, with "/art/a.png" twice, make two. As no
    // index is live yet, index_id falls back to the installed one.
    EXPECT_EQ(mw::installed_files(*art), 2u);
    EXPECT_EQ(art->installed.id, "inst-1");
    EXPECT_EQ(mw::index_id(*art), "inst-1");
    EXPECT_FALSE(fs::exists(installed / "blobs"));  // never created in the installed root
}

TEST_F(ArtRoots, InstalledIndexOfAnotherVersionIsIgnoredButItsBlobsAreRead) {
    write_file(installed / "index.json", R"({"version":2,"id":"v2","entries":[["/art/a.png",")" + SHA_ABC + R"(",3]]})");
    write_file(installed / "blobs" / SHA_ABC, "abc");
    // Both roots hold the same bytes under the same name, so the source of the answer is what
    // tells which root was read.
    write_file(cache / "blobs" / SHA_ABC, "abc");
    auto art = make();
    EXPECT_EQ(mw::installed_files(*art), 0u);
    EXPECT_EQ(mw::index_id(*art), std::nullopt);
    auto blob = mw::read_blob(*art, SHA_ABC);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->source, mw::ArtSource::Installed);  // the installed root wins
}

TEST_F(ArtRoots, CachedIndexBecomesLiveAtStart) {
    write_file(installed / "index.json", index_text("inst", {{"/art/a.png", SHA_ABC, 3}}));
    // The two indexes give one path different digests, so the look-up below tells which file
    // filled the live map. With the id empty here, index_id has to answer "" and must not fall
    // back to "inst".
    write_file(cache / "index.json", index_text("", {{"/art/a.png", SHA_EMPTY, 0}}));
    auto art = make();
    ASSERT_NE(art->live, nullptr);
    EXPECT_EQ(art->live->paths.at("/art/a.png"), SHA_EMPTY);
    EXPECT_EQ(mw::index_id(*art), "");  // a live index's empty id still names it
}

TEST_F(ArtRoots, CachedIndexWithTrailingTextIsNotLive) {
    // The text before the tail is a valid index, and a reader that stopped at the closing brace
    // would accept it. As the whole file is refused, the cache starts as though no index had been
    // saved.
    write_file(cache / "index.json", index_text("c", {}) + " trailing");
    auto art = make(false);
    EXPECT_EQ(art->live, nullptr);
}

TEST_F(ArtRoots, BlobCacheCreationFailureIsAbsorbed) {
    // A regular file in this place makes it impossible to create a "blobs" folder beneath it.
    // Creation must still hand back an object, on which a store has no effect and a read finds
    // nothing.
    write_file(dir.path() / "blocked", "a file where the cache root should be");
    auto art = mw::art_cache_new("http://127.0.0.1:9", std::nullopt, dir.path() / "blocked");
    ASSERT_NE(art, nullptr);
    mw::store_blob(*art, SHA_ABC, "abc");
    EXPECT_FALSE(mw::read_blob(*art, SHA_ABC));
}

TEST_F(ArtRoots, BlobNamesAreChecked) {
    auto art = make(false);
    std::string upper = SHA_ABC;
    upper[1] = 'A';
    // The last name is "../" and 61 digits, again 64 characters, so a check of the length alone
    // would let it lead out of the blobs folder. The listing after the loop shows that nothing was
    // written under some other name either.
    for (const std::string& bad : {SHA_ABC.substr(0, 63), SHA_ABC + "a", upper, std::string("../") + SHA_ABC.substr(3)}) {
        mw::store_blob(*art, bad, "abc");
        EXPECT_FALSE(mw::read_blob(*art, bad)) << bad;
        EXPECT_FALSE(mw::has_blob(*art, bad)) << bad;
    }
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{});
}

TEST_F(ArtRoots, StoreReplacesAndHasBlobWantsAFile) {
    auto art = make(false);
    mw::store_blob(*art, SHA_ABC, "old");
    // The second store has to replace the first. That the listing below holds one name also shows
    // that no temporary was left next to the blob.
    mw::store_blob(*art, SHA_ABC, "abc");
    EXPECT_EQ(read_file(cache / "blobs" / SHA_ABC), "abc");
    EXPECT_TRUE(mw::has_blob(*art, SHA_ABC));
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{SHA_ABC});

    // A folder with a valid blob name exists on disk but has no bytes to serve, so a mere test for
    // existence would answer wrongly here.
    fs::create_directories(cache / "blobs" / SHA_EMPTY);
    EXPECT_FALSE(mw::has_blob(*art, SHA_EMPTY));
    EXPECT_FALSE(mw::read_blob(*art, SHA_EMPTY));
}

// A link under a blob's name could point at any file on the disk (and would
// be served to the page); only a regular file of that name is a blob, in
// either root.
TEST_F(ArtRoots, OnlyARegularFileIsABlob) {
    write_file(dir.path() / "secret.txt", "not art");
    write_file(dir.path() / "abc.txt", "abc");
    // The loop puts its links into both roots. Creating the cache makes the blobs folder of the
    // cache root alone, so the installed one has to be made by hand.
    fs::create_directories(installed / "blobs");
    auto art = make();
    // The link to abc.txt is the telling row: its target holds the very bytes whose digest is the
    // name, so the refusal has to rest on the kind of file and not on its content.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a link to a file elsewhere", [&](const fs::path& p) { fs::create_symlink(dir.path() / "secret.txt", p); }},
        {"a link to the right bytes", [&](const fs::path& p) { fs::create_symlink(dir.path() / "abc.txt", p); }},
        {"a link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(dir.path(), p); }},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink(dir.path() / "nowhere", p); }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& root : {installed, cache}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + root.filename().string());
            const fs::path blob = root / "blobs" / SHA_ABC;
            c.make(blob);
            EXPECT_FALSE(mw::has_blob(*art, SHA_ABC));
            EXPECT_FALSE(mw::read_blob(*art, SHA_ABC));  // a pipe must not block this either
            // fs::remove deletes a link itself and not its target, so the two text files and the
            // test folder remain for the next row, and the blob's name is free again.
            fs::remove(blob);
        }
    }
    // The same name as a file is a blob again.
    write_file(cache / "blobs" / SHA_ABC, "abc");
    EXPECT_TRUE(mw::has_blob(*art, SHA_ABC));
    EXPECT_EQ(mw::read_blob(*art, SHA_ABC)->bytes, "abc");
}

TEST_F(ArtRoots, StoreNeverWritesTheInstalledRootNorRecreatesBlobs) {
    fs::create_directories(installed / "blobs");
    auto art = make();
    // With the folder gone the store has nowhere to write. It must not bring the folder back, nor
    // turn to the installed root, whose own blobs folder exists and stays empty.
    fs::remove_all(cache / "blobs");
    mw::store_blob(*art, SHA_ABC, "abc");
    EXPECT_FALSE(fs::exists(cache / "blobs"));
    EXPECT_TRUE(fs::is_empty(installed / "blobs"));
}

TEST_F(ArtRoots, ShaLockIsSharedPerName) {
    auto art = make(false);
    // Two callers that ask for one digest must get the same lock, or they could not keep each
    // other out while a blob is fetched. Another digest gets a lock of its own, so unrelated blobs
    // do not wait for each other.
    auto a = mw::sha_lock(*art, SHA_ABC);
    auto b = mw::sha_lock(*art, SHA_ABC);
    auto c = mw::sha_lock(*art, SHA_EMPTY);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// --- Atomic writes and clean-up.

TEST(ArtFiles, WriteAtomicallyReplacesAndLeavesNoTemporary) {
    TempDir dir{"mw-art-test"};
    write_file(dir.path() / "index.json", "old");
    ASSERT_TRUE(mw::write_atomically(dir.path() / "index.json", "new text"));
    EXPECT_EQ(read_file(dir.path() / "index.json"), "new text");
    // Three bytes with a NUL in the middle: art is binary, so a write that treated it as a C
    // string would keep just the first byte.
    ASSERT_TRUE(mw::write_atomically(dir.path() / SHA_ABC, std::string("a\0c", 3)));
    EXPECT_EQ(read_file(dir.path() / SHA_ABC), std::string("a\0c", 3));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{SHA_ABC, "index.json"}));
}

TEST(ArtFiles, WriteAtomicallyFailedRenameRemovesTheTemporary) {
    TempDir dir{"mw-art-test"};
    // Writing "occupied" makes index.json a folder that is not empty, and a rename cannot put a
    // file in its place. The write thus gets as far as its temporary and fails at the last step,
    // where it has to tidy up after itself.
    write_file(dir.path() / "index.json" / "occupied", "a folder stands where the file should go");
    auto status = mw::write_atomically(dir.path() / "index.json", "bytes");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"index.json"});
}

TEST(ArtFiles, WriteAtomicallyIntoMissingFolderFails) {
    TempDir dir{"mw-art-test"};
    // The parent folder is not created on the way; having it in place is the caller's part.
    EXPECT_FALSE(mw::write_atomically(dir.path() / "missing" / "x", "bytes"));
}

TEST(ArtFiles, CleanBlobsDeletesOnlyUnkeptBlobFiles) {
    TempDir dir{"mw-art-test"};
    std::string upper(64, 'A');
    std::string stale = std::string(64, 'c');
    std::string kept = std::string(64, 'd');
    write_file(dir.path() / stale, "x");
    write_file(dir.path() / kept, "x");
    write_file(dir.path() / upper, "x");
    write_file(dir.path() / (stale + ".tmp42"), "x");
    write_file(dir.path() / "notes.txt", "x");
    fs::create_directories(dir.path() / std::string(64, 'e'));
    // The function answers whether a digest is to be kept, and says yes to one name. The other
    // survivors have reasons of their own: the upper-case name, the ".tmp42" name and notes.txt
    // are not blob names, and the "e" entry is a folder. That leaves the stale blob as the one to
    // delete.
    mw::clean_blobs(dir.path(), [&](const std::string& sha) { return sha == kept; });
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{upper, stale + ".tmp42", kept, std::string(64, 'e'), "notes.txt"}));
}

TEST(ArtFiles, CleanBlobsOfMissingFolderDoesNothing) {
    TempDir dir{"mw-art-test"};
    // The function would keep nothing, so a missing folder has to be taken as nothing to do,
    // without an error and without creating it.
    mw::clean_blobs(dir.path() / "missing", [](const std::string&) { return false; });
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(ArtFiles, StaleTemporariesAreRemovedYoungOnesKept) {
    TempDir dir{"mw-art-test"};
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const std::string names[] = {SHA_ABC + ".tmp1", "index.tmp2", SHA_EMPTY + ".tmp3", "other.tmp4", SHA_ABC};
    for (const auto& name : names) write_file(dir.path() / name, "x");
    // Everything but SHA_EMPTY + ".tmp3" is made two hours old against a limit of one. Each
    // survivor then shows a different rule: ".tmp3" is too young, "other.tmp4" is not a temporary
    // name, and SHA_ABC is a finished blob, whose age does not matter.
    for (const auto& name : {SHA_ABC + ".tmp1", std::string("index.tmp2"), std::string("other.tmp4"), SHA_ABC})
        fs::last_write_time(dir.path() / name, old);
    mw::remove_stale_temporaries(dir.path(), std::chrono::hours(1));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{SHA_ABC, SHA_EMPTY + ".tmp3", "other.tmp4"}));
}

// --- The prefetch list.

TEST(ArtPrefetchList, SkipsPresentBlobsMp3TwinsAndForeignPaths) {
    const std::string s1(64, '1'), s2(64, '2'), s3(64, '3'), s4(64, '4'), s5(64, '5'), s6(64, '6');
    mw::Index index{1, "x",
                    {
                        {"/art/sfx/a.0123456789ab.ogg", s1, 1},
                        {"/art/sfx/a.fedcba987654.mp3", s2, 1},  // twin of a stamped .ogg: never fetched
                        {"/art/sfx/b.mp3", s3, 1},                // no stamp: fetched
                        {"/art/sfx/c.0123456789ab.mp3", s4, 1},  // no .ogg of its stem
                        {"/art/present.png", s5, 1},
                        {"@evil.example/art/x.png", s6, 1},
                        {"/art/../../x.png", s6, 1},
                        {"/art/dup-one.png", s6, 1},
                        {"/art/dup-two.png", s6, 1},
                    }};
    // The function reports s1 and s5 as present. The .ogg with s1 is skipped for that, yet it
    // still rules out its .mp3 twin s2, so twins are sought in the whole index and not among the
    // missing entries. The two paths that break the art path rule drop out. dup-one and dup-two
    // both stay although they share s6: the list goes by entry and keeps the index order.
    auto list = mw::prefetch_list(index, [&](std::string_view sha) { return sha == s5 || sha == s1; });
    std::vector<std::string> paths;
    for (const auto& entry : list) paths.push_back(entry.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/art/sfx/b.mp3", "/art/sfx/c.0123456789ab.mp3", "/art/dup-one.png",
                                               "/art/dup-two.png"}));
}

// --- Statistics and serving from disk.

TEST_F(ArtRoots, StatsRightAfterStart) {
    write_file(installed / "index.json", index_text("inst-3", {{"/art/a.png", SHA_ABC, 3}, {"/art/b.png", SHA_ABC, 3}}));
    auto art = make();
    auto stats = mw::art_stats(*art);
    // nlohmann::json keeps object keys sorted by default, so the whole text can be compared.
    // installedFiles is 2 although both paths name one digest, and the "installed" counters are
    // still zero because they count files served, not files on disk.
    EXPECT_EQ(stats.dump(),
              R"({"cache":{"bytes":0,"files":0},"index":{"id":"inst-3","installedFiles":2,"state":"pending"},)"
              R"("installed":{"bytes":0,"files":0},"network":{"bytes":0,"files":0},)"
              R"("prefetch":{"bytes":0,"done":0,"pending":0}})");

    write_file(cache / "index.json", index_text("cached-1", {}));
    // A new cache over the same folders picks up the saved index, whose id goes before the
    // installed one. With neither index the id is JSON null and not an empty string.
    EXPECT_EQ(mw::art_stats(*make())["index"]["id"], "cached-1");
    EXPECT_TRUE(mw::art_stats(*mw::art_cache_new("http://127.0.0.1:9", std::nullopt, dir.path() / "other"))["index"]["id"]
                    .is_null());
}

TEST_F(ArtRoots, StampedNameIsServedFromInstalledBlobAtOnceAndCounted) {
    std::string body(1000, 'k');
    std::string sha = mw::sha256_hex(body);
    write_file(installed / "index.json", index_text("inst", {{"/art/ui/frame.0123456789ab.png", sha, 1000}}));
    write_file(installed / "blobs" / sha, body);
    auto art = make();

    // No refresh has run, so an unstamped name would wait here;
    // UnsettledUnstampedRequestWaitsThenGoesOn measures at least 3.5 seconds. The limit of 3
    // seconds tells the two cases apart.
    auto start = std::chrono::steady_clock::now();
    auto result = mw::serve_art(*art, "/art/ui/frame.0123456789ab.png");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));  // no wait for the index
    ASSERT_TRUE(std::holds_alternative<mw::ArtFile>(result));
    EXPECT_EQ(std::get<mw::ArtFile>(result).bytes, body);
    EXPECT_EQ(std::get<mw::ArtFile>(result).source, mw::ArtSource::Installed);

    // A path that breaks the art path rule gets the same plain 404 as a missing file, and the
    // counters below stay at one file and 1000 bytes.
    auto refused = mw::serve_art(*art, "/art/../secret");
    ASSERT_TRUE(std::holds_alternative<mw::ArtFailure>(refused));
    EXPECT_EQ(std::get<mw::ArtFailure>(refused).status, 404);
    EXPECT_EQ(std::get<mw::ArtFailure>(refused).text, "not found");

    auto stats = mw::art_stats(*art);
    EXPECT_EQ(stats["installed"], (nlohmann::json{{"files", 1}, {"bytes", 1000}}));
    EXPECT_EQ(stats["cache"], (nlohmann::json{{"files", 0}, {"bytes", 0}}));
    EXPECT_EQ(stats["network"], (nlohmann::json{{"files", 0}, {"bytes", 0}}));
}

TEST(ArtNames, SourceAndStateNames) {
    EXPECT_STREQ(mw::art_source_name(mw::ArtSource::Installed), "Installed");
    EXPECT_STREQ(mw::art_source_name(mw::ArtSource::Cache), "Cache");
    EXPECT_STREQ(mw::art_source_name(mw::ArtSource::Network), "Network");
    // This name differs from the one in the statistics, where the same state reads "noindex" in
    // lower case.
    EXPECT_STREQ(mw::index_state_name(mw::IndexState::NoIndex), "NoIndex");
}
