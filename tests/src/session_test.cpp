// The session store against a real Secret Service. Run under
// tests/support/with-keyring.sh, which provides a private, unlocked keyring
// and says so in MW_TEST_KEYRING; without it the store tests skip, so that
// they never read or write the keyring of the person running them.
//
// Some checks run in a fresh process (this program again, in a child mode
// picked by MW_SESSION_CHILD) to show that the session outlives the process
// and how the store behaves with no bus at all.
#include "auth.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/credentials.hpp"
#include "support/files.hpp"

// POSIX leaves this declaration to the program; run_child copies the list to build the child's
// environment.
extern char** environ;

namespace mw {
namespace {

using namespace std::chrono_literals;

const std::string kServer = "https://play.example";

// ---- child modes --------------------------------------------------------------

int child_main(const std::string& mode) {
    const char* server = std::getenv("MW_SESSION_SERVER");
    // An unset variable gives an empty path; a path must not be built from a null pointer.
    const std::filesystem::path legacy = std::getenv("MW_SESSION_FILE") ? std::getenv("MW_SESSION_FILE") : "";
    // The parent compares the whole output, so nothing but the token's JSON or "none" may be
    // printed here.
    if (mode == "load") {
        auto token = load_session(legacy, server ? server : "");
        std::printf("%s", token ? token_json(*token).c_str() : "none");
        return 0;
    }
    // Saves, loads and deletes in turn and reports all three on one line. The file is looked for
    // after delete_session, so "removed" reflects that call.
    if (mode == "no-store") {
        auto saved = save_session(legacy, Token{"t", now_millis() + 60'000, "Ann", kServer});
        auto loaded = load_session(legacy, kServer);
        delete_session(legacy);
        std::printf("save=%s;load=%s;legacy=%s", saved.ok() ? "ok" : saved.message().c_str(),
                    loaded ? "token" : "none", std::filesystem::exists(legacy) ? "kept" : "removed");
        return 0;
    }
    // An unknown mode ends with 2, which the parent's check for exit code 0 catches.
    return 2;
}

// Runs during start-up, so a child does its work and exits before main can start the tests. It
// must stay below kServer, which child_main uses, because globals in one source file are
// initialised in order.
const int child_mode = [] {
    if (const char* mode = std::getenv("MW_SESSION_CHILD")) {
        const int code = child_main(mode);
        // _Exit does not flush stdio, so text still buffered for the pipe would be lost without
        // this.
        std::fflush(stdout);
        std::_Exit(code);
    }
    return 0;
}();

// An exit code of -1 means that the child could not be started or did not end by itself, for
// instance because it was killed at the time limit.
struct ChildResult {
    int exit_code = -1;
    std::string output;
    std::chrono::steady_clock::duration took{};
};

// Runs this program again in a child mode with extra environment entries.
ChildResult run_child(const std::vector<std::string>& extra_env, std::chrono::seconds limit = 60s) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (const auto& kv : extra_env) {
        // The key keeps its '=', so the match at the start of an entry is exact: "DISPLAY="
        // removes DISPLAY but leaves WAYLAND_DISPLAY alone.
        const std::string key = kv.substr(0, kv.find('=') + 1);
        std::erase_if(env_text, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        if (kv.back() != '=') env_text.push_back(kv);  // "NAME=" alone unsets
    }
    // These pointers lead into the strings of env_text, so that vector must not change until the
    // child has been spawned.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    // Both ends close on exec, and the child keeps only the copy that dup2 puts on its stdout. The
    // parent closes its own write end after the spawn; otherwise the read loop would never see the
    // end of the output.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // This link leads to the running program, so the child is this same test binary wherever it
    // was built.
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildResult result;
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    char buffer[4096];
    while (true) {
        pollfd p{out[0], POLLIN, 0};
        // Worked out anew on each turn, so the limit covers the whole run and not each wait.
        const auto left = limit - (std::chrono::steady_clock::now() - start);
        if (left <= 0s) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) <= 0) {
            // A timeout or an interrupted wait goes back to the check of the time left, which
            // decides whether to kill the child.
            continue;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // Zero means the child has closed its stdout, normally by exiting. The waitpid below then
        // collects it, and does so after a kill as well.
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.took = std::chrono::steady_clock::now() - start;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string load_in_child(const std::string& server) {
    auto child = run_child({"MW_SESSION_CHILD=load", "MW_SESSION_SERVER=" + server});
    EXPECT_EQ(child.exit_code, 0);
    return child.output;
}

// ---- fixture -------------------------------------------------------------------

std::optional<platform::CredentialEntry> entry() {
    // Failure to reach the store becomes an empty result here; SetUp asks for the entry itself
    // because it needs the message for its skip text.
    auto e = platform::credential_entry(CREDENTIAL_SERVICE, CREDENTIAL_USER);
    if (!e) return std::nullopt;
    return std::move(e).value();
}

// Empty in three cases: no store, a failed read, or an entry that holds nothing.
std::optional<std::string> stored_text() {
    auto e = entry();
    if (!e) return std::nullopt;
    auto text = e->read();
    return text ? *text : std::nullopt;
}

// Serialises the store tests across test processes (they share one entry),
// keeps whatever the entry held before and puts it back afterwards.
class SessionStore : public ::testing::Test {
protected:
    void SetUp() override {
        const char* marker = std::getenv("MW_TEST_KEYRING");
        if (!marker || !*marker) {
            GTEST_SKIP() << "MW_TEST_KEYRING is not set: these tests write to the Secret Service, so they run only "
                            "under tests/support/with-keyring.sh, which provides a private keyring";
        }
        auto e = platform::credential_entry(CREDENTIAL_SERVICE, CREDENTIAL_USER);
        if (!e) GTEST_SKIP() << "no Secret Service reachable (" << e.message() << "); run under tests/support/with-keyring.sh";
        // Set only after both skip checks. gtest calls TearDown for a skipped test too, and this
        // flag keeps it from touching the entry.
        in_use_ = true;
        const std::filesystem::path lock_file =
            std::filesystem::temp_directory_path() / ("mw-session-store-test-" + std::to_string(::getuid()) + ".lock");
        // One lock file per user id. O_CLOEXEC keeps the descriptor out of the child processes,
        // which would otherwise hold the lock as long as they ran.
        lock_fd_ = ::open(lock_file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        // Waits until another test process lets go of the lock, so the entry is read and cleared
        // only once it is this test's turn.
        if (lock_fd_ >= 0) ::flock(lock_fd_, LOCK_EX);
        // Must come before the removal below, or there would be nothing left to put back.
        before_ = stored_text();
        (void)e->remove();
        dir_.emplace("mw-session");
        legacy_ = session_file_path(dir_->path());
    }

    void TearDown() override {
        // A skipped test must not reach for the entry here either.
        if (!in_use_) return;
        // The old content goes back while the lock is still held, so the next process finds the
        // entry as it was.
        if (auto e = entry()) {
            (void)e->remove();
            if (before_) (void)e->write(*before_, "Menhirwarden desktop session");
        }
        dir_.reset();
        // Closing the descriptor releases the lock, which is why it comes last.
        if (lock_fd_ >= 0) ::close(lock_fd_);
    }

    void write_legacy_file() { std::ofstream(legacy_) << R"({"token":"old"})"; }

    std::optional<std::string> before_;
    // Optional so that the folder is created only for tests that were not skipped.
    std::optional<test::TempDir> dir_;
    std::filesystem::path legacy_;
    int lock_fd_ = -1;
    bool in_use_ = false;
};

// Expires 3,600,000 ms, one hour, from now, so it stays valid for the whole test.
Token fresh_token(std::string text = "tok-1") { return Token{std::move(text), now_millis() + 3'600'000, "Ann", kServer}; }

// Follows one session from saving through loading in this and another process to deletion. The
// child shares no memory with this process, so what it prints can only come from the store.
TEST_F(SessionStore, SavedSessionLoadsInANewProcessUntilDeleted) {
    const Token t = fresh_token();
    auto saved = save_session(legacy_, t);
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(stored_text(), token_json(t)) << "the entry holds the compact stored form";
    EXPECT_FALSE(std::filesystem::exists(legacy_)) << "saving never writes a file";

    EXPECT_EQ(load_in_child(kServer), token_json(t));
    auto here = load_session(legacy_, kServer);
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(here->token, "tok-1");

    // Saving wrote no file, so one is put there by hand to show that deletion clears the file as
    // well as the entry.
    write_legacy_file();
    delete_session(legacy_);
    EXPECT_FALSE(std::filesystem::exists(legacy_));
    EXPECT_EQ(stored_text(), std::nullopt);
    EXPECT_EQ(load_in_child(kServer), "none");
}

TEST_F(SessionStore, SavingReplacesTheEarlierSession) {
    auto first = save_session(legacy_, fresh_token("first"));
    ASSERT_TRUE(first.ok()) << first.message();
    auto second = save_session(legacy_, fresh_token("second"));
    ASSERT_TRUE(second.ok()) << second.message();
    auto loaded = load_session(legacy_, kServer);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->token, "second");
}

// Loading filters by expiry and by server but does not delete. The expired token lapsed one
// millisecond ago; the foreign one still loads when its own server is asked for.
TEST_F(SessionStore, ExpiredOrForeignSessionsAreNotLoadedAndStayStored) {
    const Token expired{"tok", now_millis() - 1, "Ann", kServer};
    ASSERT_TRUE(save_session(legacy_, expired).ok());
    EXPECT_FALSE(load_session(legacy_, kServer).has_value());
    EXPECT_EQ(stored_text(), token_json(expired));

    const Token foreign{"tok", now_millis() + 3'600'000, "Ann", "https://other.example"};
    ASSERT_TRUE(save_session(legacy_, foreign).ok());
    EXPECT_FALSE(load_session(legacy_, kServer).has_value());
    EXPECT_EQ(load_in_child(kServer), "none");
    EXPECT_TRUE(load_session(legacy_, "https://other.example").has_value());
    EXPECT_EQ(stored_text(), token_json(foreign));
}

TEST_F(SessionStore, UnreadableStoredTextIsNoSession) {
    auto e = entry();
    ASSERT_TRUE(e.has_value());
    // Covers text that is not JSON, an expiry of 1e20, which is beyond any 64-bit integer, and an
    // expiry that is missing.
    for (const std::string text : {"not json", R"({"token":"t","expiresAt":1e20,"name":"n","server":"https://play.example"})",
                                   R"({"token":"t","name":"n","server":"https://play.example"})"}) {
        ASSERT_TRUE(e->write(text, "test").ok());
        EXPECT_FALSE(load_session(legacy_, kServer).has_value()) << text;
    }
}

TEST_F(SessionStore, StoredFormBeyondTheSizeLimitIsNotSaved) {
    // The limit counts UTF-16 code units: characters beyond U+FFFF take two.
    const std::size_t overhead = token_json(Token{"", 0, "", ""}).size();
    Token t{"", 0, "", ""};
    t.token.assign(MAX_STORED_UTF16_UNITS - overhead, 'a');
    ASSERT_EQ(token_json(t).size(), MAX_STORED_UTF16_UNITS);
    // An expiry of 0 does not stop the save; only the length matters here.
    ASSERT_TRUE(save_session(legacy_, t).ok()) << "exactly at the limit";
    EXPECT_EQ(stored_text(), token_json(t));

    Token over = t;
    over.token += 'a';
    auto refused = save_session(legacy_, over);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.message().empty());
    EXPECT_EQ(stored_text(), token_json(t)) << "a refused save leaves the entry as it was";

    Token wide{"", 0, "", ""};
    // Leaves room for two units. One emoji brings the text to exactly 1280 units but 1282 bytes,
    // so a limit counted in bytes would wrongly refuse it; the second emoji makes 1282 units.
    wide.token.assign(MAX_STORED_UTF16_UNITS - overhead - 2, 'a');
    wide.name = "\xF0\x9F\x98\x80";  // one emoji: four UTF-8 bytes, two UTF-16 units
    EXPECT_EQ(token_json(wide).size(), MAX_STORED_UTF16_UNITS + 2);
    EXPECT_TRUE(save_session(legacy_, wide).ok()) << "1280 UTF-16 units";
    wide.name += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(save_session(legacy_, wide).ok()) << "1282 UTF-16 units";
}

// Deletion can be repeated and needs neither an entry nor a file to be there.
TEST_F(SessionStore, DeletingNothingDoesNothing) {
    delete_session(legacy_);
    delete_session(legacy_);
    EXPECT_EQ(stored_text(), std::nullopt);
    EXPECT_FALSE(load_session(legacy_, kServer).has_value());
}

TEST_F(SessionStore, ForgettingAnOlderTokenKeepsANewerSignIn) {
    ASSERT_TRUE(save_session(legacy_, fresh_token("newer")).ok());
    write_legacy_file();
    // The stored token does not match, so the entry stays, but the legacy file is removed either
    // way.
    delete_session_holding(legacy_, "older");
    EXPECT_FALSE(std::filesystem::exists(legacy_));
    ASSERT_TRUE(load_session(legacy_, kServer).has_value());
    EXPECT_EQ(load_session(legacy_, kServer)->token, "newer");

    delete_session_holding(legacy_, "newer");
    EXPECT_EQ(stored_text(), std::nullopt);
}

// With no bus at all the store fails at once with its message, loads nothing,
// deletes the legacy file anyway and never falls back to a file.
TEST(SessionStoreUnavailable, FailsCleanlyWithoutASecretService) {
    const test::TempDir temp{"mw-session-nobus"};
    const auto& dir = temp.path();
    const auto legacy = session_file_path(dir);
    std::ofstream(legacy) << "{}";
    // The bus address names a socket that was never created, and the two bare names unset the
    // display variables, so the child has no bus to find.
    auto child = run_child({"MW_SESSION_CHILD=no-store", "MW_SESSION_FILE=" + legacy.string(),
                            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus").string(), "DISPLAY=",
                            "WAYLAND_DISPLAY="});
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.output, "save=no credential store;load=none;legacy=removed");
    // Half of run_child's default limit of 60 seconds, so the store has to fail by itself and not
    // be cut off.
    EXPECT_LT(child.took, 30s);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 0)
        << "nothing was written beside the legacy file";
}

}  // namespace
}  // namespace mw
