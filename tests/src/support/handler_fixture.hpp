// What the tests of a real Handler share: a test environment that never
// reaches a real keyring, header lists written as brace lists, the settings
// of a handler over a private data folder, and a game server on 127.0.0.1
// whose answers each test scripts as it goes.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "handler.hpp"
#include "support/test_server.hpp"

namespace mw::test {

// The version the handler tests run as (the agent's and the handler's).
inline const std::string APP_VERSION = "0.1.12";

// Points the session bus at a socket that does not exist, so the credential
// store is absent (saving a session fails and is only logged) and no real
// keyring is ever touched, and sets the agent's version. `name` marks the
// test program in the bus address. Call it before any test runs, from a
// namespace-scope initialiser: `const bool NO_KEYRING = handler_test_environment("x");`
bool handler_test_environment(const std::string& name);

HeaderPairs pairs(std::initializer_list<std::pair<const char*, std::string>> list);

// The headers of every JSON answer of the host, in order.
inline const HeaderPairs JSON_HEADERS = {
    {"Content-Type", "application/json"}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}};

// A handler's settings for `server_url`, with `data_dir` as its data folder,
// the art cache inside it, and no prefetch.
HandlerConfig handler_config(const std::string& server_url, const std::filesystem::path& data_dir);

// A TestServer whose answer a test may replace at any time, also while
// requests are being served.
class ScriptedServer {
public:
    using Script = std::function<Response(const Request&)>;

    explicit ScriptedServer(Script first);
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void script(Script next);

    std::uint16_t port() const { return server_.port(); }
    std::string url() const { return server_.url(); }
    std::vector<Request> requests() const { return server_.requests(); }
    void stop() { server_.stop(); }

private:
    Script current();

    std::mutex mutex_;
    Script script_;
    // Last, so that it stops before the script it calls goes away.
    TestServer server_;
};

}  // namespace mw::test
