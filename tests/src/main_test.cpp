// The scheme bridge's conversions and the start-up settings read from the environment.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "main.hpp"
#include "platform/folders.hpp"
#include "support/files.hpp"
#include "support/handler_fixture.hpp"
#include "support/test_server.hpp"

using mw::HandlerRequest;
using mw::HandlerResponse;
using mw::platform::SchemeAnswer;
using mw::platform::SchemeRequest;

namespace {

using namespace std::chrono_literals;

// A namespace-scope constant, so the call runs during static initialisation, ahead of the test
// bodies, one of which builds a real handler.
const bool NO_KEYRING = mw::test::handler_test_environment("main-test");

// Fixes the method to GET and the body to empty, so a test spells out just the URI and headers it
// is about.
HandlerRequest convert(std::string uri, mw::platform::RawHeaders headers = {}) {
    return mw::build_handler_request(SchemeRequest{"GET", std::move(uri), std::move(headers), ""});
}

}  // namespace

// The split falls at the first question mark: "/a%20b/c?x=1?y=2" gives the path "/a%20b/c" and the
// query "x=1?y=2". Percent escapes stay encoded on both sides. The path is never empty, so a URI
// that ends at the host or goes straight to its query gets "/". A bare trailing question mark
// gives the same empty query as none at all. The http form with the scheme name as part of the
// host must split the same way.
TEST(Bridge, PathAndQuerySplit) {
    struct Case {
        const char* uri;
        const char* path;
        const char* query;
    } cases[] = {
        {"mwapp://localhost/api/hall?season=3&name=R%C3%BCne", "/api/hall", "season=3&name=R%C3%BCne"},
        {"mwapp://localhost/", "/", ""},
        {"mwapp://localhost", "/", ""},
        {"mwapp://localhost/index.html?", "/index.html", ""},
        {"mwapp://localhost/a%20b/c?x=1?y=2", "/a%20b/c", "x=1?y=2"},
        {"http://mwapp.localhost/art/x.png", "/art/x.png", ""},
        {"mwapp://localhost?only=query", "/", "only=query"},
    };
    for (const auto& c : cases) {
        HandlerRequest r = convert(c.uri);
        EXPECT_EQ(r.path, c.path) << c.uri;
        EXPECT_EQ(r.query, c.query) << c.uri;
    }
}

// A repeated name moves up to sit behind its first appearance, whatever its case. The second
// Accept comes in third but goes out at index 1, which pushes x-thing back to index 2. Values
// within a group keep their arrival order, and nothing is merged or dropped.
TEST(Bridge, HeadersGroupedByFirstAppearanceInLowerCase) {
    HandlerRequest r = convert("mwapp://localhost/", {{"Accept", "text/html"},
                                                     {"X-Thing", "1"},
                                                     {"accept", "application/json"},
                                                     {"Range", "bytes=0-1"}});
    // Stops the test on a wrong count, since the lines below index up to 3.
    ASSERT_EQ(r.headers.size(), 4u);
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"accept", "text/html"}));
    EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"accept", "application/json"}));
    EXPECT_EQ(r.headers[2], (std::pair<std::string, std::string>{"x-thing", "1"}));
    EXPECT_EQ(r.headers[3], (std::pair<std::string, std::string>{"range", "bytes=0-1"}));
}

// Guards the cost of grouping as well as its result. Names go in as 0 to 99,999 and then 99,999
// down to 0, so the distance between a name and its repeat varies from next door to the whole
// list.
TEST(Bridge, TensOfThousandsOfHeadersAreGroupedInOnePass) {
    // Grouping by comparing every field with every other took minutes here.
    constexpr std::size_t kNames = 100'000;
    mw::platform::RawHeaders headers;
    for (std::size_t i = 0; i < kNames; ++i) headers.emplace_back("X-Field-" + std::to_string(i), std::to_string(i));
    // Every name once more, backwards and in capitals: each joins its first appearance.
    for (std::size_t i = kNames; i-- > 0;) headers.emplace_back("X-FIELD-" + std::to_string(i), "again");
    HandlerRequest r = convert("mwapp://localhost/", std::move(headers));
    ASSERT_EQ(r.headers.size(), 2 * kNames);
    // Counts the misplaced fields, so that a broken grouping reports one number instead of up to
    // 200,000 separate failures.
    std::size_t misplaced = 0;
    for (std::size_t i = 0; i < kNames; ++i) {
        const std::string name = "x-field-" + std::to_string(i);
        // Name i and its repeat fill slots 2i and 2i + 1. The repeat of name 0 arrives last of all
        // and still has to end up at index 1.
        misplaced += r.headers[2 * i] != std::pair<std::string, std::string>{name, std::to_string(i)};
        misplaced += r.headers[2 * i + 1] != std::pair<std::string, std::string>{name, "again"};
    }
    EXPECT_EQ(misplaced, 0u);
}

// A value holding a control byte, DEL or a byte above ASCII is replaced by an empty one, while a
// tab is let through. The field itself stays, so its name and place in the list survive. Answers
// follow another rule: there, high bytes in a value may be sent.
TEST(Bridge, UnprintableHeaderValuesArriveEmpty) {
    HandlerRequest r = convert("mwapp://localhost/", {{"X-Name", "R\xc3\xbcne"},
                                                     {"X-Tab", "a\tb"},
                                                     {"X-Del", "a\x7f"},
                                                     {"X-Ctl", std::string("a\x01", 2)}});
    ASSERT_EQ(r.headers.size(), 4u);
    EXPECT_EQ(r.headers[0].first, "x-name");
    EXPECT_EQ(r.headers[0].second, "");
    EXPECT_EQ(r.headers[1].second, "a\tb");
    EXPECT_EQ(r.headers[2].second, "");
    EXPECT_EQ(r.headers[3].second, "");
}

TEST(Bridge, MethodAndBodyPassThrough) {
    // The explicit length of 3 keeps the NUL and the byte after it. Built from the bare literal,
    // the string would end at "a" and the test would no longer cover binary bodies.
    HandlerRequest r = mw::build_handler_request(SchemeRequest{"PROPFIND", "mwapp://localhost/x", {}, std::string("a\0b", 3)});
    EXPECT_EQ(r.method, "PROPFIND");
    EXPECT_EQ(r.body, std::string("a\0b", 3));
}

// An answer that can't be sent comes back without a value instead of being repaired. The status
// must lie within 100 to 999, both ends included. Names may not be empty or hold a space or colon.
// Values may not hold a line feed or DEL, though tabs, high bytes and repeated names are fine.
TEST(Bridge, AnswerValidation) {
    struct Case {
        const char* what;
        HandlerResponse response;
        bool sendable;
    } cases[] = {
        {"plain", {200, {{"Content-Type", "text/plain"}}, "hi"}, true},
        {"repeated names", {200, {{"Set-Thing", "a"}, {"Set-Thing", "b"}}, ""}, true},
        {"high bytes in a value", {200, {{"X-Name", "R\xc3\xbcne"}}, ""}, true},
        {"tab in a value", {200, {{"X-A", "a\tb"}}, ""}, true},
        {"status 99", {99, {}, ""}, false},
        {"status 1000", {1000, {}, ""}, false},
        {"status 100", {100, {}, ""}, true},
        {"status 999", {999, {}, ""}, true},
        {"empty name", {200, {{"", "x"}}, ""}, false},
        {"space in a name", {200, {{"Bad Name", "x"}}, ""}, false},
        {"colon in a name", {200, {{"Bad:Name", "x"}}, ""}, false},
        {"line feed in a value", {200, {{"X-A", "a\nb"}}, ""}, false},
        {"DEL in a value", {200, {{"X-A", "a\x7f"}}, ""}, false},
    };
    for (auto& c : cases) {
        auto answer = mw::build_scheme_answer(c.response);
        EXPECT_EQ(answer.has_value(), c.sendable) << c.what;
    }
}

TEST(Bridge, AnswerKeepsOrderAndSendsNamesInLowerCase) {
    auto answer = mw::build_scheme_answer({206, {{"Content-Type", "image/png"}, {"X-MW-Art-Source", "Cache"}}, "body"});
    // Has to come before the lines below, which dereference the answer.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 206);
    ASSERT_EQ(answer->headers.size(), 2u);
    EXPECT_EQ(answer->headers[0].first, "content-type");
    EXPECT_EQ(answer->headers[1].first, "x-mw-art-source");
    EXPECT_EQ(answer->body, "body");
}

// With no handler the callback must run before the call returns: the result is checked at once,
// without waiting, and the callback writes to a local variable.
TEST(Bridge, StartingAnswerBeforeTheHandlerExists) {
    std::optional<SchemeAnswer> got;
    mw::serve_scheme_request(nullptr, SchemeRequest{"GET", "mwapp://localhost/", {}, ""},
                             [&](SchemeAnswer a) { got = std::move(a); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 503);
    EXPECT_TRUE(got->headers.empty());
    EXPECT_EQ(got->body, "starting");
}

TEST(Settings, ServerBaseUrl) {
    const std::string fallback = mw::DEFAULT_SERVER_URL;
    struct Case {
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {std::nullopt, fallback},
        {"", fallback},
        {"  https://game.example.org///  ", "https://game.example.org"},
        {"\xe2\x80\x83https://game.example.org/\xc2\xa0", "https://game.example.org"},  // em space, no-break space
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://game.example.org/base/path/", "https://game.example.org/base/path"},
        {"HTTPS://game.example.org", fallback},
        {"ftp://game.example.org", fallback},
        {"game.example.org", fallback},
        {"http://", fallback},
        {"https://\xff", fallback},  // not valid UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mw::server_base_url_from(c.value), c.expected) << (c.value ? *c.value : "<unset>");
    }
    // The default has to have the form that cleaned values have. A search limited to position 0
    // can match only there, which makes this a starts-with test.
    EXPECT_EQ(fallback.rfind("https://", 0), 0u);
    EXPECT_NE(fallback.back(), '/');
}

// Just the exact text "0" turns prefetching off. Nothing is trimmed or read as a number, so " 0",
// "00" and "false" leave it on, as do an empty and an unset variable.
TEST(Settings, Prefetch) {
    struct Case {
        std::optional<std::string> value;
        bool prefetch;
    } cases[] = {{std::nullopt, true}, {"0", false}, {" 0", true}, {"00", true},
                 {"false", true},      {"", true},   {"1", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(mw::prefetch_from(c.value), c.prefetch) << (c.value ? *c.value : "<unset>");
    }
}

// The first argument wins only when it is an absolute path. Unset, empty or relative, it gives way
// to ".local/share" below the second argument. When neither is usable the result is an error, not
// a guessed folder.
TEST(Settings, LocalDataFolder) {
    using mw::platform::local_data_folder_from;
    EXPECT_EQ(local_data_folder_from("/x/data", "/home/p").value(), "/x/data");
    EXPECT_EQ(local_data_folder_from(std::nullopt, "/home/p").value(), "/home/p/.local/share");
    EXPECT_EQ(local_data_folder_from("", "/home/p").value(), "/home/p/.local/share");
    EXPECT_EQ(local_data_folder_from("relative/dir", "/home/p").value(), "/home/p/.local/share");
    EXPECT_FALSE(local_data_folder_from(std::nullopt, std::nullopt).ok());
    EXPECT_FALSE(local_data_folder_from("", "").ok());
}

// The failed answer keeps nothing of the route's own: the status, headers and the "body" text are
// all replaced. An exception must end inside answer_from as well, and gives the same bare 500.
TEST(Bridge, FailedOrUnsendableRoutesAnswer500WithNothing) {
    struct Case {
        const char* what;
        std::function<HandlerResponse()> route;
    } cases[] = {
        {"a header value with a line feed", [] { return HandlerResponse{200, {{"X-A", "a\nb"}}, "body"}; }},
        {"a status out of range", [] { return HandlerResponse{1000, {}, "body"}; }},
        {"a route that throws", []() -> HandlerResponse { throw std::runtime_error("broken"); }},
    };
    for (const auto& c : cases) {
        SchemeAnswer answer = mw::answer_from(c.route);
        EXPECT_EQ(answer.status, 500) << c.what;
        EXPECT_TRUE(answer.headers.empty()) << c.what;
        EXPECT_TRUE(answer.body.empty()) << c.what;
    }
    // The counterpart: a valid answer passes with its own status and header, so the 500s above are
    // not simply what every route gets.
    SchemeAnswer fine = mw::answer_from([] { return HandlerResponse{204, {{"X-A", "1"}}, ""}; });
    EXPECT_EQ(fine.status, 204);
    EXPECT_EQ(fine.headers.size(), 1u);
}

// The scheme must match as a whole, so "mwappx" is refused although it begins with an allowed one.
// The http form that the bridge can split is refused here too, since only "mwapp" is in the list.
// about:blank is let through without being listed.
TEST(WebView, MainViewStaysOnTheLocalOrigin) {
    const std::vector<std::string> schemes{"mwapp"};
    struct Case {
        const char* uri;
        bool allowed;
    } cases[] = {
        {"mwapp://localhost/", true},
        {"mwapp://localhost/how-to-play", true},
        {"about:blank", true},
        {"https://play.menhirwarden.net/", false},
        {"http://mwapp.localhost/", false},
        {"file:///etc/passwd", false},
        {"mwappx://localhost/", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mw::platform::main_view_may_open(c.uri, schemes), c.allowed) << c.uri;
}

TEST(CommandLine, OnlyTheAutomationFlagIsKnown) {
    auto none = mw::parse_command_line({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->automation);

    auto automation = mw::parse_command_line({"--automation"});
    ASSERT_TRUE(automation);
    EXPECT_TRUE(automation->automation);

    // Arguments must match exactly, including case, and one unknown argument refuses the whole
    // line even after a valid flag. An empty argument counts as unknown, unlike an empty list.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--automation=1"}, {"--Automation"}, {"automation"}, {"--automation", "--verbose"}, {""}}) {
        auto refused = mw::parse_command_line(args);
        ASSERT_FALSE(refused) << args.back();
        EXPECT_NE(refused.message().find("unknown argument"), std::string::npos) << refused.message();
    }
}

// The page asks the game server many things at once, again and again. Each
// burst goes through the scheme callback as the web view makes it; the
// server holds every answer until the whole burst is in, so the requests are
// all in flight together. The next burst finds the threads and the
// connections of the last one waiting.
TEST(Bridge, BurstsOfForwardedRequestsReuseRequestThreadsAndConnections) {
    constexpr std::size_t kBurst = 64;  // as many as the page has in flight at the most
    constexpr int kRounds = 3;
    // One mutex guards the arrival count and the per-round tallies. The condition variable serves
    // both the held server answers and the test's own wait, which is why every signal wakes all
    // waiters. These are declared before the server, so they outlive it.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t arrived = 0;
    mw::test::TestServer server([&](const mw::test::Request& r) {
        std::unique_lock<std::mutex> lock(mutex);
        // Arrivals 0 to 63 belong to round 0 and 64 to 127 to round 1. Round 0 is let go once the
        // count reaches 64, round 1 at 128.
        const std::size_t round = arrived++ / kBurst;
        changed.notify_all();
        // Waiting releases the mutex, which lets the other requests of the burst come in and be
        // counted. The limit is shorter than the test's own 30 seconds, so if a request goes
        // missing the held ones are still answered before the test gives up.
        changed.wait_for(lock, 20s, [&] { return arrived >= (round + 1) * kBurst; });
        // Echoes the query, so each callback can tell its own answer from another request's.
        return mw::test::Response::json(200, "{\"q\":\"" + r.query + "\"}");
    });
    mw::test::TempDir root("mw-main-bridge");
    auto handler = mw::Handler::create(mw::test::handler_config(server.url(), root.path()), nullptr,
                                       [](const std::string&) -> mw::Status { return mw::ok(); });
    // The requests below are passed no handler, so it has to be in place before the first one
    // starts.
    ASSERT_TRUE(mw::HANDLER.set(handler));

    std::vector<std::size_t> reused_threads;  // per round
    for (int round = 0; round < kRounds; ++round) {
        std::size_t answered = 0;
        std::size_t good = 0;
        std::size_t reused = 0;
        for (std::size_t i = 0; i < kBurst; ++i) {
            // Unique over all rounds, such as "1-5", so an answer from an earlier round can't pass
            // for a current one.
            const std::string query = std::to_string(round) + "-" + std::to_string(i);
            mw::spawn_request_thread(
                SchemeRequest{"GET", "mwapp://localhost/api/burst?" + query, {{"Accept", "application/json"}}, ""},
                [&, query](SchemeAnswer answer) {
                    // Runs on the request thread: a thread that served an
                    // earlier round has counted it here.
                    thread_local int served = 0;
                    // False for a thread's first answer and true from its second on. No thread can
                    // serve twice within a round, because all 64 requests are held at the same
                    // time, so a second answer means an earlier round.
                    const bool again = served++ > 0;
                    std::lock_guard<std::mutex> lock(mutex);
                    if (answer.status == 200 && answer.body == "{\"q\":\"" + query + "\"}") ++good;
                    if (again) ++reused;
                    // Counts failed answers too. A wrong one then shows up as a low good count
                    // rather than as a timeout.
                    ++answered;
                    changed.notify_all();
                });
        }
        // The condition is checked before sleeping, so answers that came in during the loop are
        // not missed. The lock is held until the round ends, which covers reading the tallies, and
        // is released before the next burst.
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return answered == kBurst; })) << "round " << round;
        EXPECT_EQ(good, kBurst) << "round " << round;
        reused_threads.push_back(reused);
    }
    // 3 rounds of 64 make 192, so no request was repeated or answered without reaching the server.
    EXPECT_EQ(server.request_count(), kRounds * kBurst);
    // Every call gives its connection back before its answer goes to the page.
    EXPECT_EQ(server.connection_count(), kBurst);
    // A thread goes back to wait a moment after its answer is handed over, so
    // a few may not be back yet when the next burst starts; with only a
    // handful kept, nearly every request of a burst would start a thread.
    EXPECT_EQ(reused_threads[0], 0u);
    // At least 48 of the 64 must be reused, which leaves room for 16 late threads.
    for (int round = 1; round < kRounds; ++round) EXPECT_GE(reused_threads[round], kBurst * 3 / 4) << "round " << round;
}
