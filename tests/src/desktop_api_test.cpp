// The desktop API over a real Handler, with a game server on 127.0.0.1 and
// an opener that stands in for the system browser.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth.hpp"
#include "handler.hpp"
#include "support/files.hpp"
#include "support/handler_fixture.hpp"
#include "support/test_server.hpp"
#include "main.hpp"
#include "updates.hpp"

namespace mw {
namespace {

using namespace std::chrono_literals;
using test::JSON_HEADERS;
using test::pairs;
using test::Request;
using test::Response;

// Drives the desktop routes by calling route_request on a real Handler, without a listening
// desktop server. The fixture's handler talks to a scripted game server that records its requests,
// and its opener records links and can act as the browser, so a test can check both the answer and
// what was asked of the outside. The graphics and stored-session tests build their own handlers,
// because their GL source or kept session has to be in the configuration before Handler::create.
// The last tests call the helpers for links, socket addresses and GL names directly. The
// constant's initialiser prepares the environment at start-up, before a test creates a handler.
const bool NO_KEYRING = test::handler_test_environment("desktop-api-test");

// An update component with a fixed status that records what is asked of it.
class FakeControl : public UpdateControl {
public:
    explicit FakeControl(nlohmann::json status) : status_(std::move(status)) {}
    nlohmann::json status() override { return status_; }
    // Counts under the lock and wakes wait_for_install, since an install may arrive on a thread
    // other than the test's.
    Status install() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++installs_;
        changed_.notify_all();
        return ok();
    }
    void later() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++laters_;
    }
    int laters() {
        std::lock_guard<std::mutex> lock(mutex_);
        return laters_;
    }
    int installs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return installs_;
    }
    // The predicate is checked before waiting, so an install that has already happened returns
    // true at once. False means the limit passed without one.
    bool wait_for_install(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return installs_ > 0; });
    }

private:
    // Set in the constructor and not changed afterwards, which is why status() reads it without
    // the lock; the mutex guards the two counters.
    nlohmann::json status_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int installs_ = 0;
    int laters_ = 0;
};

class DesktopApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Opener opener = [this](const std::string& url) -> Status {
            // The function is copied under the lock and run after it is released. OneSignInAtATime
            // blocks inside that function while the test thread calls opened(), which needs the
            // same lock and would otherwise wait forever.
            std::function<Status(const std::string&)> fn;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                opened_.push_back(url);
                fn = open_;
            }
            // Without a function from on_open, opening a link succeeds and leaves just the record
            // of it.
            return fn ? fn(url) : ok();
        };
        handler_ = Handler::create(test::handler_config(server_.url(), root_.path()), nullptr, std::move(opener));
    }
    void TearDown() override {
        // Destroying a std::thread that is still joinable ends the program, so the browser's
        // request is waited for here.
        if (browser_.joinable()) browser_.join();
        server_.stop();
    }

    void script(std::function<Response(const Request&)> fn) { server_.script(std::move(fn)); }
    void on_open(std::function<Status(const std::string&)> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = std::move(fn);
    }
    // Returns a copy, so the caller can look through it while another thread opens a link.
    std::vector<std::string> opened() {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

    // Builds the request by hand with an empty query and no headers; name is whatever follows
    // /__desktop/.
    HandlerResponse call(const std::string& method, const std::string& name, std::string body = "") {
        HandlerRequest request{method, "/__desktop/" + name, "", {}, std::move(body)};
        return route_request(*handler_, std::move(request));
    }

    // Puts a session in place without a sign-in, bound to the scripted server and with an expiry
    // far ahead.
    void sign_in_as(const std::string& token) { handler_->replace_session(Token{token, 4102444800000, "Ada", server_.url()}); }

    // Plays the system browser: follows the start page's port to the
    // sign-in's loopback listener and comes back with `query`.
    void browser_returns(const std::string& query) {
        on_open([this, query](const std::string& url) -> Status {
            const std::string port = query_value(url.substr(url.find('?') + 1), "port").value_or("0");
            // The request runs on its own thread so that the opener can return before the listener
            // answers. Port and query are captured by value because the thread outlives this call.
            // Use it for one sign-in per test: assigning over a thread that is still joinable ends
            // the program.
            browser_ = std::thread([port, query] {
                (void)call_server("GET", "http://127.0.0.1:" + port + "/captured?" + query, {}, std::nullopt, 5s);
            });
            return ok();
        });
    }

    // Guards open_ and opened_, which the opener touches from whichever thread runs the request.
    std::mutex mutex_;
    std::function<Status(const std::string&)> open_;
    std::vector<std::string> opened_;
    std::thread browser_;
    // Answers 404 to everything until a test sets a script.
    test::ScriptedServer server_{[](const Request&) { return Response::text(404, "no"); }};
    test::TempDir root_{"mw-desktop-api"};
    // Declared last and so released first, while the members its opener uses, the server and the
    // folder still exist.
    std::shared_ptr<Handler> handler_;
};

// Routes match on exact method and exact name: another letter case, a trailing slash or a wrong
// method all give the same 404. Signing out without a session still answers ok, and the check
// after the loop shows that it sends no revoke. Without an update control, update/restart has its
// own 404 text, while update/later is accepted.
TEST_F(DesktopApiTest, NamesAndMethods) {
    struct Case {
        std::string method, name;
        std::uint16_t status;
        std::string body;
    };
    const Case cases[] = {
        {"GET", "update", 200, R"({"current":"0.1.12","state":"off"})"},
        {"POST", "sign-out", 200, R"({"ok":true})"},
        {"POST", "update/later", 200, R"({"ok":true})"},
        {"POST", "update/restart", 404, R"({"error":"No update here."})"},
        {"POST", "ws-url", 401, R"({"error":"Sign in with Discord first."})"},
        {"GET", "open", 404, R"({"error":"not found"})"},
        {"POST", "info", 404, R"({"error":"not found"})"},
        {"POST", "stats", 404, R"({"error":"not found"})"},
        {"GET", "ws-url", 404, R"({"error":"not found"})"},
        {"GET", "sign-in", 404, R"({"error":"not found"})"},
        {"GET", "sign-out", 404, R"({"error":"not found"})"},
        {"GET", "update/later", 404, R"({"error":"not found"})"},
        {"POST", "update", 404, R"({"error":"not found"})"},
        {"PUT", "update", 404, R"({"error":"not found"})"},
        {"DELETE", "sign-out", 404, R"({"error":"not found"})"},
        {"post", "sign-out", 404, R"({"error":"not found"})"},
        {"GET", "Stats", 404, R"({"error":"not found"})"},
        {"POST", "update/", 404, R"({"error":"not found"})"},
        {"POST", "update/Restart", 404, R"({"error":"not found"})"},
        {"GET", "stats/", 404, R"({"error":"not found"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.name);
        HandlerResponse r = call(c.method, c.name);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.headers, JSON_HEADERS);
    }
    // Signed out, nothing above needed the server.
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(opened().empty());
}

TEST_F(DesktopApiTest, StatsAddTheForwardingCounters) {
    // The counters are set directly on the handler, so no traffic has to be forwarded to give them
    // values.
    handler_->proxied_bytes = 12345;
    handler_->game_revalidated = 6;
    HandlerResponse r = call("GET", "stats");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, JSON_HEADERS);
    // ordered_json keeps keys in the order they were written. The plain json type sorts them while
    // parsing and would hide a wrong order.
    auto body = nlohmann::ordered_json::parse(r.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cache", "gameRevalidated", "index", "installed", "network", "prefetch",
                                              "proxiedBytes"}));
    EXPECT_EQ(body["proxiedBytes"], 12345);
    EXPECT_EQ(body["gameRevalidated"], 6);
    EXPECT_EQ(body["installed"]["files"], 0);
}

// The control's status goes to the page whole, with its keys sorted as nlohmann::json stores them.
// While the state is "downloading", later is passed on but restart is refused with 409 and never
// reaches install().
TEST_F(DesktopApiTest, UpdateRoutesUseTheControl) {
    const nlohmann::json downloading = {{"current", "0.1.12"}, {"deferred", false}, {"downloaded", 10},
                                        {"error", nullptr},    {"notes", nullptr},  {"state", "downloading"},
                                        {"total", 100},        {"version", "0.2.0"}};
    auto control = std::make_shared<FakeControl>(downloading);
    set_update_control(*handler_, control);

    HandlerResponse status = call("GET", "update");
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.body, R"({"current":"0.1.12","deferred":false,"downloaded":10,"error":null,"notes":null,)"
                           R"("state":"downloading","total":100,"version":"0.2.0"})");

    HandlerResponse later = call("POST", "update/later");
    EXPECT_EQ(later.status, 200);
    EXPECT_EQ(later.body, R"({"ok":true})");
    EXPECT_EQ(control->laters(), 1);

    HandlerResponse restart = call("POST", "update/restart");
    EXPECT_EQ(restart.status, 409);
    EXPECT_EQ(restart.body, R"({"error":"No update is ready yet."})");
    EXPECT_EQ(control->installs(), 0);
}

TEST_F(DesktopApiTest, RestartInstallsAReadyUpdateAfterAnswering) {
    auto control = std::make_shared<FakeControl>(nlohmann::json{{"state", "ready"}, {"version", "0.2.0"}});
    set_update_control(*handler_, control);
    HandlerResponse r = call("POST", "update/restart");
    EXPECT_EQ(r.status, 202);
    EXPECT_EQ(r.body, R"({"ok":true})");
    EXPECT_EQ(r.headers, JSON_HEADERS);
    // The answer may be returned before the install starts, so the test waits for it instead of
    // reading the counter straight away.
    EXPECT_TRUE(control->wait_for_install(10s));
    EXPECT_EQ(control->installs(), 1);
}

// Anything but the exact text "ready" under "state" answers 409. The array and the bare string
// have no such member, and indexing them by key would throw in nlohmann::json, so the shape has to
// be checked first.
TEST_F(DesktopApiTest, RestartNeedsAStateThatIsTheTextReady) {
    for (const nlohmann::json& status : {nlohmann::json{{"state", "Ready"}}, nlohmann::json{{"state", nullptr}},
                                         nlohmann::json::array({"ready"}), nlohmann::json("ready")}) {
        set_update_control(*handler_, std::make_shared<FakeControl>(status));
        HandlerResponse r = call("POST", "update/restart");
        EXPECT_EQ(r.status, 409) << status.dump();
        EXPECT_EQ(r.body, R"({"error":"No update is ready yet."})");
    }
}

// Two refusals are told apart: "bad request" for a body that is not one readable url field, and
// "only web links" for a url that was read but not allowed. A path with a single leading slash is
// put after the server's address. An http link must be the server's address followed by a slash:
// the address with ".evil.example/" after it starts with the same text but names another host.
TEST_F(DesktopApiTest, OpenAllowsWebLinksAndGamePaths) {
    const std::string base = server_.url();
    struct Case {
        std::string body;
        std::uint16_t status;
        std::string answer;
        // nullopt means the opener must not be called.
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {R"({"url":"/hall"})", 200, R"({"ok":true})", base + "/hall"},
        {R"({"url":"/"})", 200, R"({"ok":true})", base + "/"},
        {R"({"url":"https://elsewhere.example/a?b=1"})", 200, R"({"ok":true})", "https://elsewhere.example/a?b=1"},
        {R"({"url":"https://"})", 200, R"({"ok":true})", "https://"},
        {R"({"url":")" + base + R"(/privacy"})", 200, R"({"ok":true})", base + "/privacy"},
        {R"(  {"x":[1,{"url":2}],"url":"/how-to-play","y":null} )", 200, R"({"ok":true})", base + "/how-to-play"},
        {R"(["/whats-new"])", 200, R"({"ok":true})", base + "/whats-new"},
        {R"({"url":"http://elsewhere.example/"})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":")" + base + R"("})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":")" + base + R"(.evil.example/"})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":"//evil.example/x"})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":"mailto:a@b.example"})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":"HTTPS://elsewhere.example/"})", 400, R"({"error":"only web links"})", std::nullopt},
        {R"({"url":""})", 400, R"({"error":"only web links"})", std::nullopt},
        {"", 400, R"({"error":"bad request"})", std::nullopt},
        {"{}", 400, R"({"error":"bad request"})", std::nullopt},
        {R"({"url":null})", 400, R"({"error":"bad request"})", std::nullopt},
        {R"({"url":1})", 400, R"({"error":"bad request"})", std::nullopt},
        {R"({"url":"/a","url":"/b"})", 400, R"({"error":"bad request"})", std::nullopt},
        {R"({"url":"/a"} x)", 400, R"({"error":"bad request"})", std::nullopt},
        {R"(["/a","/b"])", 400, R"({"error":"bad request"})", std::nullopt},
        {"\xEF\xBB\xBF{\"url\":\"/a\"}", 400, R"({"error":"bad request"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The cases share one fixture, so the record of links grows through the loop and each case
        // compares with the count before its own call.
        const std::size_t before = opened().size();
        HandlerResponse r = call("POST", "open", c.body);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.answer);
        EXPECT_EQ(r.headers, JSON_HEADERS);
        auto now = opened();
        if (c.opened) {
            // An ASSERT, so that back() is not called on an empty list.
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back(), *c.opened);
        } else {
            EXPECT_EQ(now.size(), before);
        }
    }
}

// The opener's text reaches both sides: the page gets it as the error, and the log gets it behind
// a prefix that says what failed.
TEST_F(DesktopApiTest, OpenerFailureIs500WithItsTextAndLogsItsCause) {
    on_open([](const std::string&) -> Status { return error("Could not open the browser: no display"); });
    // Capture has to start before the call and be read after it; the exact comparison below also
    // fails on an extra log line.
    testing::internal::CaptureStderr();
    HandlerResponse r = call("POST", "open", R"({"url":"https://elsewhere.example/"})");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"error":"Could not open the browser: no display"})");
    EXPECT_EQ(log, "[mw-desktop] a link was not opened: Could not open the browser: no display\n");
}

// The handler trades the session's token for a ticket and puts that ticket, not the token, into
// the address given to the page. The scheme turns from http to ws, and host and port stay the
// same.
TEST_F(DesktopApiTest, WsUrlFromTheServersTicket) {
    sign_in_as("tok-1");
    script([](const Request& r) {
        if (r.path == "/auth/desktop/ws-ticket") return Response::json(200, R"({"ticket":"abc-123_x.y~z"})");
        return Response::text(404, "no");
    });
    // The page's body has no part in this route; the last check below shows that it is not
    // forwarded either.
    HandlerResponse r = call("POST", "ws-url", "ignored body");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, JSON_HEADERS);
    EXPECT_EQ(r.body, R"({"url":"ws://127.0.0.1:)" + std::to_string(server_.port()) + R"(/ws?wst=abc-123_x.y~z"})");
    auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/auth/desktop/ws-ticket");
    EXPECT_EQ(seen[0].header("authorization"), "Bearer tok-1");
    // A POST without a body still states its length as 0.
    EXPECT_EQ(seen[0].header("content-length"), "0");
    EXPECT_EQ(seen[0].body, "");
}

// A 401 from the server ends the session and is passed on as 401; the other failures here become
// 502 and leave the player signed in. The status is judged before the body, so the 500 reply fails
// although it holds a ticket that could be read.
TEST_F(DesktopApiTest, WsUrlAnswers) {
    const std::string prefix = "ws://127.0.0.1:" + std::to_string(server_.port()) + "/ws?wst=";
    struct Case {
        Response reply;
        std::uint16_t status;
        std::string body;
        bool still_signed_in;
    };
    const Case cases[] = {
        // A ticket is one query value, whatever characters it holds.
        {Response::json(200, R"({"ticket":"a&b=c#d e/f+g%h"})"), 200,
         R"({"url":")" + prefix + R"(a%26b%3Dc%23d%20e%2Ff%2Bg%25h"})", true},
        {Response::json(200, R"({"other":"x","ticket":"t1"})"), 200, R"({"url":")" + prefix + R"(t1"})", true},
        {Response::json(200, R"({"ticket":5})"), 502, R"({"error":"The server's answer was not understood."})", true},
        {Response::json(200, "not json"), 502, R"({"error":"The server's answer was not understood."})", true},
        {Response::json(500, R"({"ticket":"t1"})"), 502, R"({"error":"The game server is not reachable (500)."})",
         true},
        {Response::json(403, "{}"), 502, R"({"error":"The game server is not reachable (403)."})", true},
        {Response::json(401, "{}"), 401, R"({"error":"Your sign-in expired; sign in again."})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Signs in afresh for each case, so still_signed_in reflects this reply and not an earlier
        // one.
        sign_in_as("tok-1");
        script([&c](const Request&) { return c.reply; });
        HandlerResponse r = call("POST", "ws-url");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(handler_->session().has_value(), c.still_signed_in);
    }
}

TEST_F(DesktopApiTest, WsUrlWhenTheServerHangsUp) {
    sign_in_as("tok-1");
    script([](const Request&) {
        Response r;
        // The connection closes without a reply, so there is no status number to put in the
        // message.
        r.hang_up = true;
        return r;
    });
    HandlerResponse r = call("POST", "ws-url");
    EXPECT_EQ(r.status, 502);
    const std::string error = nlohmann::json::parse(r.body)["error"];
    // The cause in the brackets is not fixed text, so the test checks what stands before and after
    // it.
    const std::string head = "The game server is not reachable (";
    EXPECT_EQ(error.substr(0, head.size()), head);
    // The two extra characters are the closing bracket and full stop; being longer than that means
    // some cause was given.
    EXPECT_GT(error.size(), head.size() + 2);
    EXPECT_EQ(error.substr(error.size() - 2), ").");
    EXPECT_EQ(session_token(*handler_), "tok-1");
}

// The session is forgotten even though the server answers the revoke with 500, so a failing server
// cannot keep the player signed in here.
TEST_F(DesktopApiTest, SignOutRevokesAndForgets) {
    sign_in_as("tok-9");
    script([](const Request&) { return Response::text(500, "revoke failed"); });
    HandlerResponse r = call("POST", "sign-out");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ok":true})");
    EXPECT_EQ(handler_->session(), std::nullopt);
    auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/auth/desktop/revoke");
    // The revoke carries the token being dropped, so it must be taken from the session before the
    // session is cleared.
    EXPECT_EQ(seen[0].header("authorization"), "Bearer tok-9");
    EXPECT_EQ(seen[0].body, "");
}

TEST_F(DesktopApiTest, OneSignInAtATime) {
    // The first sign-in waits in the "browser" until the test lets it go.
    std::promise<void> opened_once;
    std::promise<void> let_go;
    // Shared, because the lambda is kept in a std::function, which needs something it can copy,
    // and a plain future cannot be copied.
    auto released = let_go.get_future().share();
    on_open([&opened_once, released](const std::string&) -> Status {
        // Setting a promise twice throws, so this opener is good for a single call; the next
        // sign-in needs another function first.
        opened_once.set_value();
        released.wait();
        return error("Could not open the browser: closed by the test");
    });
    // std::launch::async makes it start on its own thread; a deferred call would not run before
    // get().
    auto first = std::async(std::launch::async, [this] { return call("POST", "sign-in"); });
    // Once the opener has been entered, the first sign-in is known to be under way, so the second
    // one below meets it for certain rather than by luck of timing.
    ASSERT_EQ(opened_once.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(handler_->sign_in_busy.load());

    HandlerResponse second = call("POST", "sign-in");
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.body, R"({"error":"A sign-in is already open in your browser."})");
    EXPECT_EQ(opened().size(), 1u);  // the running sign-in was not disturbed

    let_go.set_value();
    // The opener's error ends the sign-in with 400 and its text. The busy flag must be cleared on
    // this path too, or each later sign-in would be answered with 409.
    HandlerResponse failed = first.get();
    EXPECT_EQ(failed.status, 400);
    EXPECT_EQ(failed.body, R"({"error":"Could not open the browser: closed by the test"})");
    EXPECT_FALSE(handler_->sign_in_busy.load());
    EXPECT_EQ(handler_->session(), std::nullopt);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].rfind(server_.url() + "/auth/desktop/start?port=", 0), 0u) << opened()[0];

    // The next one is accepted and, this time, completed in the browser.
    script([](const Request& r) {
        if (r.path == "/auth/desktop/token") {
            return Response::json(200, R"({"token":"tok-new","expiresAt":4102444800000,"name":"Ada"})");
        }
        return Response::text(404, "no");
    });
    // Also replaces the blocking opener from the first half of the test.
    browser_returns("code=abc");
    testing::internal::CaptureStderr();
    HandlerResponse signed_in = call("POST", "sign-in");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(signed_in.status, 200);
    EXPECT_EQ(signed_in.body, R"({"name":"Ada"})");
    EXPECT_FALSE(handler_->sign_in_busy.load());
    auto session = handler_->session();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->token, "tok-new");
    // The session records which server it came from, the value a stored token is matched against
    // when it is loaded.
    EXPECT_EQ(session->server, server_.url());
    // No credential store here: the session lasts until the app closes.
    EXPECT_NE(log.find("[mw-desktop] token not kept: "), std::string::npos) << log;

    // The info route reads the session as it is now, so the name shows without a restart of the
    // handler.
    HandlerResponse info = call("GET", "info");
    EXPECT_NE(info.body.find(R"("name":"Ada")"), std::string::npos);
    EXPECT_NE(info.body.find(R"("signedIn":true)"), std::string::npos);
}

// A browser that comes back with error=cancelled gives the page a 400 and its own wording. The
// earlier session is left alone, because a session is replaced when a new one has been obtained
// and not when a sign-in starts.
TEST_F(DesktopApiTest, CancelledSignInKeepsTheSession) {
    sign_in_as("tok-old");
    browser_returns("error=cancelled");
    HandlerResponse r = call("POST", "sign-in");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, R"({"error":"Discord sign-in was cancelled."})");
    EXPECT_EQ(session_token(*handler_), "tok-old");
    EXPECT_FALSE(handler_->sign_in_busy.load());
}

// Without a GL source the route still answers 200: the kind is unknown, the reason says why and
// renderer is null.
TEST_F(DesktopApiTest, GraphicsWithoutASourceHasNoWord) {
    HandlerResponse r = call("GET", "graphics");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, JSON_HEADERS);
    EXPECT_EQ(r.body, R"j({"kind":"unknown","reason":"this host does not look at its GL","renderer":null})j");
    EXPECT_EQ(call("POST", "graphics").status, 404);
    EXPECT_EQ(call("GET", "graphics/").status, 404);
}

// A handler whose GL renderer source gives `answer` and counts its calls.
std::shared_ptr<Handler> handler_with_gl(const std::filesystem::path& root, Result<std::string> answer,
                                         std::shared_ptr<std::atomic<int>> asked) {
    // No game server is needed at this address, because the graphics route answers from the
    // renderer source alone.
    HandlerConfig config = test::handler_config("http://127.0.0.1:9", root);
    // The lambda owns its answer and shares the counter, so both stay valid for as long as the
    // handler keeps the source.
    config.gl_renderer = [answer = std::move(answer), asked]() -> Result<std::string> {
        // Atomic, because requests on several threads may reach the source.
        ++*asked;
        return answer;
    };
    return Handler::create(std::move(config), nullptr, nullptr);
}

// An empty name and a failed look are both unknown but stay apart: the first reports renderer ""
// with a fixed reason, the second renderer null with the error's own text.
TEST(DesktopGraphics, AnswersWhatTheSourceFoundWithItsKind) {
    test::TempDir root{"mw-desktop-graphics"};
    struct Case {
        Result<std::string> found;
        std::string body;
    };
    // The raw strings use the delimiter j because a renderer name can end in a bracket followed by
    // a quote, which would close a plain raw string too early.
    const Case cases[] = {
        {std::string("llvmpipe (LLVM 15.0.6, 256 bits)"),
         R"j({"kind":"software","reason":"","renderer":"llvmpipe (LLVM 15.0.6, 256 bits)"})j"},
        {std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"),
         R"j({"kind":"hardware","reason":"","renderer":"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"})j"},
        {std::string(""), R"j({"kind":"unknown","reason":"the GL driver gives no renderer name","renderer":""})j"},
        {error("no EGL display (EGL error 0x3001)"),
         R"j({"kind":"unknown","reason":"no EGL display (EGL error 0x3001)","renderer":null})j"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto asked = std::make_shared<std::atomic<int>>(0);
        // A new handler and folder for each case, since a handler keeps the first answer it finds.
        auto handler = handler_with_gl(root.path() / std::to_string(n++), c.found, asked);
        HandlerRequest request{"GET", "/__desktop/graphics", "", {}, ""};
        HandlerResponse r = route_request(*handler, request);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.headers, test::JSON_HEADERS);
        EXPECT_EQ(r.body, c.body);
        // The second request gets the kept answer. That holds for the failed look as well, so an
        // error is not tried again.
        EXPECT_EQ(route_request(*handler, request).body, c.body);
        EXPECT_EQ(asked->load(), 1) << "the source is asked once, whatever it found";
    }
}

// Eight requests race for the first look. Without something to make the later ones wait for it,
// more than one could find no answer yet and ask the source, and the count would exceed 1.
TEST(DesktopGraphics, CallsAtOnceShareOneLook) {
    test::TempDir root{"mw-desktop-graphics-once"};
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto handler = handler_with_gl(root.path(), std::string("AMD Radeon RX 6600 (radeonsi, navi23)"), asked);
    std::vector<std::future<std::string>> calls;
    for (int i = 0; i < 8; ++i) {
        calls.push_back(std::async(std::launch::async, [&handler] {
            return route_request(*handler, HandlerRequest{"GET", "/__desktop/graphics", "", {}, ""}).body;
        }));
    }
    // Waits for all eight before the count is read, so no request can still be on its way to the
    // source.
    for (auto& call : calls) {
        EXPECT_EQ(call.get(), R"j({"kind":"hardware","reason":"","renderer":"AMD Radeon RX 6600 (radeonsi, navi23)"})j");
    }
    EXPECT_EQ(asked->load(), 1);
}

// A gate a test opens once; sources wait on it, for at most `limit`, so a
// test whose order is wrong fails instead of hanging.
class Gate {
public:
    // Call it once; a promise throws when it is set a second time.
    void open() { opened_.set_value(); }
    // True when the gate was opened, false when the limit ran out first.
    bool wait(std::chrono::seconds limit = 30s) const { return shut_.wait_for(limit) == std::future_status::ready; }

private:
    std::promise<void> opened_;
    // Initialised from opened_, so it has to be declared after it.
    std::shared_future<void> shut_ = opened_.get_future().share();
};

TEST(DesktopGraphics, LookedAtOnAThreadOfItsOwnBeforeThePageOrTheWindowAsks) {
    test::TempDir root{"mw-desktop-graphics-early"};
    // Holds the look open while the test checks where it runs. If early_gl_look made the look on
    // the calling thread, nobody would be left to open the gate, and wait() would give up after
    // its limit and turn that into an error.
    Gate gate;
    auto asked = std::make_shared<std::atomic<int>>(0);
    std::promise<std::thread::id> asked_on;
    HandlerConfig config = test::handler_config("http://127.0.0.1:9", root.path());
    // Returns while the look is still under way.
    const GlRendererSource look = early_gl_look([&]() -> Result<std::string> {
        // The thread is noted on the first call alone, because setting the promise again would
        // throw. A second look then shows up as a wrong count instead.
        if (++*asked == 1) asked_on.set_value(std::this_thread::get_id());
        if (!gate.wait()) return error("the look was made on the caller's thread");
        return std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    });
    // Copied rather than moved, since the window's question below uses look as well; both copies
    // must share one result.
    config.gl_renderer = look;
    auto handler = Handler::create(std::move(config), nullptr, nullptr);
    auto looking = asked_on.get_future();
    // No request has been made at this point, so the look must have started by itself.
    ASSERT_EQ(looking.wait_for(30s), std::future_status::ready) << "the GL is looked at without a question";
    EXPECT_NE(looking.get(), std::this_thread::get_id());
    // Whether this request arrives before or after the gate opens, it has to end up with the
    // result of the look already under way.
    auto answer = std::async(std::launch::async, [&handler] {
        return route_request(*handler, HandlerRequest{"GET", "/__desktop/graphics", "", {}, ""}).body;
    });
    gate.open();
    EXPECT_EQ(answer.get(), R"j({"kind":"hardware","reason":"","renderer":"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"})j");
    EXPECT_EQ(asked->load(), 1) << "the page's question shares the look";
    // The window asks the same source how to paint.
    EXPECT_TRUE(composite_page(look_at_gl(look))) << "a hardware GL keeps compositing";
    EXPECT_EQ(asked->load(), 1) << "the window shares the look";
}

TEST(DesktopGraphics, NoLookWithoutASource) {
    test::TempDir root{"mw-desktop-graphics-none"};
    // A wrapper around an empty source would test true, and the handler would then call something
    // that cannot answer. Staying empty keeps the handler's reply for a missing source.
    EXPECT_FALSE(early_gl_look({})) << "empty stays empty";
    auto handler = Handler::create(test::handler_config("http://127.0.0.1:9", root.path()), nullptr, nullptr);
    EXPECT_EQ(route_request(*handler, HandlerRequest{"GET", "/__desktop/graphics", "", {}, ""}).body,
              R"j({"kind":"unknown","reason":"this host does not look at its GL","renderer":null})j");
}

// Only a GL known to run on the processor paints the page without
// compositing; a GL not found or not known keeps the engine's default.
TEST(DesktopGraphics, ASoftwareGlPaintsThePageWithoutCompositingAndSaysSo) {
    struct Case {
        Result<std::string> found;
        bool composited;
        // What must appear on stderr; empty means that nothing may be logged.
        std::string line;
    };
    const Case cases[] = {
        {std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), false,
         "[mw-desktop] software GL (llvmpipe (LLVM 15.0.6, 256 bits)): the page is painted without compositing\n"},
        {std::string("NVIDIA GeForce RTX 3060/PCIe/SSE2"), true, ""},
        {std::string(""), true, ""},
        {error("no EGL display (EGL error 0x3001)"), true, ""},
    };
    for (const auto& c : cases) {
        // The capture encloses just composite_page, which writes the line itself, so the
        // comparison covers its whole output.
        testing::internal::CaptureStderr();
        const bool composited = composite_page(c.found);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.line;
        EXPECT_EQ(composited, c.composited) << (c.found ? *c.found : c.found.message());
    }
}

// The server is the address the handlers of the next test are configured with, and the expiry is
// far ahead, so neither gives a reason to drop the session.
Token stored_token(std::string text, std::string name) {
    return Token{std::move(text), 4102444800000, std::move(name), "http://127.0.0.1:9"};
}

// The session kept from an earlier run answers the first question; what the
// player does afterwards replaces it.
TEST(StoredSession, AKeptSessionAnswersTheFirstQuestionAndGivesWayToSignInAndOut) {
    struct Case {
        const char* name;
        bool kept;
        // Runs after the handler is created and before its first request, so a kept session must
        // not come back over a sign-in or sign-out that happened in between.
        std::function<void(Handler&)> act;
        std::optional<std::string> token;
        std::optional<std::string> shown_name;
    };
    // clear_session_if compares tokens: refusing "tok-stored" ends the session, while refusing
    // "tok-other" leaves it. A late refusal of an old token therefore does not sign out a newer
    // session.
    const Case cases[] = {
        {"nothing kept", false, [](Handler&) {}, std::nullopt, std::nullopt},
        {"kept", true, [](Handler&) {}, "tok-stored", "Ada"},
        {"kept, then a sign-in", true, [](Handler& h) { h.replace_session(stored_token("tok-new", "Bea")); }, "tok-new", "Bea"},
        {"kept, then a sign-out", true, [](Handler& h) { h.clear_session(); }, std::nullopt, std::nullopt},
        {"kept, then the server refuses it", true, [](Handler& h) { h.clear_session_if("tok-stored"); }, std::nullopt, std::nullopt},
        {"kept, then a refusal of another token", true, [](Handler& h) { h.clear_session_if("tok-other"); }, "tok-stored", "Ada"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so nothing written for one handler can be found by the
        // next.
        test::TempDir root{"mw-stored-session-" + std::to_string(n++)};
        HandlerConfig config = test::handler_config("http://127.0.0.1:9", root.path());
        if (c.kept) config.stored_session = std::make_shared<const Token>(stored_token("tok-stored", "Ada"));
        auto handler = Handler::create(std::move(config), nullptr, nullptr);
        c.act(*handler);
        const auto answer = nlohmann::json::parse(route_request(*handler, HandlerRequest{"GET", "/__desktop/info", "", {}, ""}).body);
        EXPECT_EQ(answer["signedIn"], c.token.has_value()) << answer.dump();
        // Without a session no name is expected, and the field is left unchecked.
        if (c.shown_name) EXPECT_EQ(answer["name"], *c.shown_name) << answer.dump();
        EXPECT_EQ(session_token(*handler), c.token);
    }
}

// A software rasteriser is found by its name anywhere in the text and in any letter case, also
// inside the brackets of a layer such as zink or ANGLE. The word LLVM alone must not decide: the
// Radeon case mentions LLVM 15.0.6 and is hardware. D3D12 appears on both sides, so the adapter
// named after it settles the kind. A name of nothing but blanks is unknown, like an empty one.
TEST(ClassifyGlRenderer, SoftwareRasterisersByNameAnyOtherNameIsAChip) {
    const std::pair<const char*, GlKind> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", GlKind::Software},
        {"LLVMPIPE", GlKind::Software},
        {"softpipe", GlKind::Software},
        {"Google SwiftShader", GlKind::Software},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", GlKind::Software},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", GlKind::Software},
        {"zink Vulkan 1.3(lavapipe)", GlKind::Software},
        {"Software Rasterizer", GlKind::Software},
        {"Mesa X11 swrast", GlKind::Software},
        {"D3D12 (Microsoft Basic Render Driver)", GlKind::Software},
        {"Mesa OffScreen", GlKind::Software},
        {"GDI Generic", GlKind::Software},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GlKind::Hardware},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", GlKind::Hardware},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", GlKind::Hardware},
        {"NV134", GlKind::Hardware},
        {"D3D12 (NVIDIA GeForce GTX 1650)", GlKind::Hardware},
        {"virgl (Intel(R) UHD Graphics)", GlKind::Hardware},
        {"Mali-G78", GlKind::Hardware},
        {"", GlKind::Unknown},
        {"  \t", GlKind::Unknown},
    };
    for (const auto& [renderer, kind] : cases) {
        EXPECT_EQ(classify_gl_renderer(renderer), kind) << renderer;
    }
}

// Calls the rule behind the open route directly, with an https server where the route's test has
// an http one. "//a.example/x" begins with a slash but names another host in a browser, so it is
// not treated as a game path. "https:/" is one slash short of the required prefix.
TEST(OpenTarget, GamePathsBecomeServerLinks) {
    const std::string base = "https://menhir.example";
    struct Case {
        std::string url;
        std::optional<std::string> target;
    };
    const Case cases[] = {
        {"/hall", base + "/hall"},
        {"/", base + "/"},
        {"/?x=1", base + "/?x=1"},
        {"https://a.example", "https://a.example"},
        {"https://menhir.example/x", "https://menhir.example/x"},
        {"//a.example/x", std::nullopt},
        {"http://a.example/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"https:/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        Result<std::string> target = open_target(c.url, base);
        if (c.target) {
            // An ASSERT, because a refused target has no value to compare on the next line.
            ASSERT_TRUE(target.ok()) << c.url;
            EXPECT_EQ(*target, *c.target);
        } else {
            ASSERT_FALSE(target.ok()) << c.url;
            EXPECT_EQ(target.message(), "only web links");
        }
    }
    // An http server's own pages are allowed; other http links are not.
    EXPECT_TRUE(open_target("/hall", "http://127.0.0.1:8080").ok());
    // The port is part of the match: 8081 is another server than 8080, although the host is the
    // same.
    EXPECT_FALSE(open_target("http://127.0.0.1:8081/hall", "http://127.0.0.1:8080").ok());
}

// https becomes wss and http becomes ws, with host and port kept. The ticket is encoded byte by
// byte as one query value: a space is %20 and not +, ? is %3F, and the two UTF-8 bytes of one
// letter become %C3%A9.
TEST(WsUrlFor, OriginAndEncodedTicket) {
    EXPECT_EQ(ws_url_for("https://menhir.example", "t-1"), "wss://menhir.example/ws?wst=t-1");
    EXPECT_EQ(ws_url_for("http://127.0.0.1:8080", "a b?c"), "ws://127.0.0.1:8080/ws?wst=a%20b%3Fc");
    EXPECT_EQ(ws_url_for("http://h", "\xC3\xA9"), "ws://h/ws?wst=%C3%A9");
}

}  // namespace
}  // namespace mw
