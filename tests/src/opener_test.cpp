// The browser opener and the program starter it uses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "opener.hpp"
#include "platform/process.hpp"
#include "support/files.hpp"

namespace mw {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Polls for a file that a started program writes; the opener does not wait.
bool wait_for(const fs::path& path) {
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sets or clears an environment variable for one test, restoring it after.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A command that records each argument on a line of the file named by
        // its first argument, written whole at the end. It finds its own tools:
        // the tests run with an empty PATH.
        recorder_ = dir_ / "record.sh";
        std::ofstream(recorder_) << "#!/bin/sh\nPATH=/usr/bin:/bin\nout=\"$1\"\nshift\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                                    "mv \"$out.tmp\" \"$out\"\n";
        fs::permissions(recorder_, fs::perms::owner_all);
    }

    test::TempDir temp_{"mw-opener"};
    const fs::path dir_ = temp_.path();
    fs::path recorder_;
    EnvVar file_{"MW_DESKTOP_OPEN_FILE", nullptr};
    EnvVar cmd_{"MW_DESKTOP_OPEN_CMD", nullptr};
    // Nothing on PATH: should the opener fall through to the system's link
    // opener by mistake, no real browser starts.
    test::TempDir empty_path_{"mw-opener-path"};
    EnvVar path_{"PATH", empty_path_.path().c_str()};
};

TEST_F(OpenerTest, RefusesWhatIsNotAWebLink) {
    EnvVar file("MW_DESKTOP_OPEN_FILE", (dir_ / "links").c_str());
    for (const char* url : {"HTTPS://example.com", "Http://example.com", "mailto:a@example.com", "file:///etc/passwd",
                            "//example.com/x", "javascript:alert(1)", "", " https://example.com", "http:/x"}) {
        Status s = open_url(url);
        ASSERT_FALSE(s.ok()) << url;
        EXPECT_EQ(s.message(), "not a web link") << url;
    }
    EXPECT_FALSE(fs::exists(dir_ / "links"));
}

TEST_F(OpenerTest, CaptureFileGetsOneLinePerCallInOrder) {
    EnvVar file("MW_DESKTOP_OPEN_FILE", ("  " + (dir_ / "links").string() + "\t\n").c_str());
    EnvVar cmd("MW_DESKTOP_OPEN_CMD", (recorder_.string() + " " + (dir_ / "never").string()).c_str());
    ASSERT_TRUE(open_url("https://example.com/a?b=c").ok());
    ASSERT_TRUE(open_url("http://").ok());
    EXPECT_EQ(read_file(dir_ / "links"), "https://example.com/a?b=c\nhttp://\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir_ / "never"));  // the file wins over the command
}

TEST_F(OpenerTest, CaptureFileKeepsExistingContent) {
    std::ofstream(dir_ / "links") << "earlier\n";
    EnvVar file("MW_DESKTOP_OPEN_FILE", (dir_ / "links").c_str());
    ASSERT_TRUE(open_url("https://example.com/").ok());
    EXPECT_EQ(read_file(dir_ / "links"), "earlier\nhttps://example.com/\n");
}

TEST_F(OpenerTest, CaptureFileFailureIsTheSystemError) {
    EnvVar file("MW_DESKTOP_OPEN_FILE", (dir_ / "missing-folder" / "links").c_str());
    Status s = open_url("http://127.0.0.1:9/");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().rfind("No such file or directory", 0), 0u) << s.message();
}

TEST_F(OpenerTest, CommandGetsItsWordsThenTheUrl) {
    EnvVar file("MW_DESKTOP_OPEN_FILE", "   ");  // blank counts as unset
    const fs::path out = dir_ / "args";
    EnvVar cmd("MW_DESKTOP_OPEN_CMD", (" " + recorder_.string() + " \t " + out.string() + "\xC2\xA0" "second  ").c_str());
    ASSERT_TRUE(open_url("https://example.com/x").ok());
    ASSERT_TRUE(wait_for(out));
    EXPECT_EQ(read_file(out), "second\nhttps://example.com/x\n");
}

TEST_F(OpenerTest, UrlWithShellMetacharactersIsOneArgumentAndRunsNothing) {
    const fs::path out = dir_ / "args";
    const fs::path marker = dir_ / "pwned";
    const std::string url = "https://example.com/?a=1;touch " + marker.string() + "&b=$(touch " + marker.string() +
                            ")|`touch " + marker.string() + "`'\"*\n";
    EnvVar cmd("MW_DESKTOP_OPEN_CMD", (recorder_.string() + " " + out.string()).c_str());
    ASSERT_TRUE(open_url(url).ok());
    ASSERT_TRUE(wait_for(out));
    EXPECT_EQ(read_file(out), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenerTest, MissingCommandIsTheSystemError) {
    EnvVar cmd("MW_DESKTOP_OPEN_CMD", (dir_ / "no-such-program").c_str());
    Status s = open_url("http://127.0.0.1:9/");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().rfind("No such file or directory", 0), 0u) << s.message();
}

TEST_F(OpenerTest, BrowserFailureIsReported) {
    // The fixture's empty PATH: the system's link opener cannot be found.
    Status s = open_url("http://127.0.0.1:9/");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().rfind("Could not open the browser: ", 0), 0u) << s.message();
}

// The system's link opener as xdg-open behaves: it ends at once with a failure
// status when no browser takes the link (3: a tool it needs is missing, 4: the
// opening failed), and may keep running while the browser it started runs.
class SystemOpenerTest : public OpenerTest {
protected:
    void opener_script(const std::string& body) {
        const fs::path script = empty_path_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
};

TEST_F(SystemOpenerTest, OpenerThatFindsNoBrowserIsReported) {
    for (const char* status : {"3", "4"}) {
        opener_script(std::string("exit ") + status);
        // The wait ends when the opener does: a long one costs nothing here.
        Status s = open_url_within("http://127.0.0.1:9/", std::chrono::minutes(1));
        ASSERT_FALSE(s.ok()) << status;
        EXPECT_EQ(s.message(), std::string("Could not open the browser: xdg-open could not open the link (exit status ") +
                                   status + ")");
    }
}

TEST_F(SystemOpenerTest, OpenerThatSucceedsOrKeepsRunningIsSuccess) {
    opener_script("exit 0");
    EXPECT_TRUE(open_url_within("http://127.0.0.1:9/", std::chrono::minutes(1)).ok());
    // A browser started in the foreground: the call does not wait for it.
    opener_script("exec sleep 5");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(open_url_within("http://127.0.0.1:9/", std::chrono::milliseconds(50)).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(OpenerSetting, TrimsUnicodeSpaceAndDropsBlankOrInvalid) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"\xE3\x80\x80\xC2\xA0", std::nullopt},  // ideographic space, no-break space
        {"  /tmp/a b  ", "/tmp/a b"},
        {"\xE2\x80\x83x\xE2\x80\x83", "x"},
        {"/tmp/\xFF", std::nullopt},  // not UTF-8: counts as unset
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(opener_setting(in), out) << in.value_or("(unset)");
}

TEST(OpenerSetting, CommandSplitsAtWhiteSpaceRuns) {
    using V = std::vector<std::string>;
    EXPECT_EQ(open_command_argv("prog", "https://u"), (V{"prog", "https://u"}));
    EXPECT_EQ(open_command_argv("prog  --new-tab\t\t-x", "https://u v"), (V{"prog", "--new-tab", "-x", "https://u v"}));
    EXPECT_EQ(open_command_argv("\"/opt/my app/browser\" x", "https://u"),
              (V{"\"/opt/my", "app/browser\"", "x", "https://u"}));  // no quoting
}

TEST(Process, StartedChildIsReaped) {
    auto pid = platform::start_process({"true"});
    ASSERT_TRUE(pid.ok()) << pid.message();
    const fs::path proc = "/proc/" + std::to_string(*pid);
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !fs::exists(proc);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "child " << *pid << " left behind";
}

TEST(Process, ChildGetsOnlyTheStandardStreams) {
    // A descriptor of ours without close-on-exec, as libcurl's sockets are.
    const test::TempDir dir{"mw-fd"};
    const std::string marker = (dir.path() / "listing").string();
    int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    auto pid = platform::start_process({"sh", "-c", "exec 1>\"$0\"; exec ls /proc/self/fd", marker});
    ASSERT_TRUE(pid.ok()) << pid.message();
    std::string listed;
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(marker);
        std::stringstream text;
        text << in.rdbuf();
        listed = text.str();
        if (!listed.empty() && listed.back() == '\n') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    // ls itself opens the folder it lists, at the lowest free number (3).
    std::istringstream lines(listed);
    std::vector<int> fds;
    for (int n; lines >> n;) fds.push_back(n);
    ASSERT_FALSE(fds.empty());
    for (int n : fds) EXPECT_LE(n, 3) << "the child inherited descriptor " << n;
}

TEST(Process, EmptyArgumentVectorFails) {
    EXPECT_FALSE(platform::start_process({}).ok());
    EXPECT_FALSE(platform::start_process({""}).ok());
}

}  // namespace
}  // namespace mw
