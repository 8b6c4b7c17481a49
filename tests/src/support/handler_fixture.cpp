/*
 * Builds what handler tests start from: the process environment, header lists, settings and a
 * server with a replaceable script. The server's callback asks current() for the script on each
 * request, and script() swaps it under the same mutex.
 */
#include "support/handler_fixture.hpp"

#include <cstdlib>

#include "auth.hpp"

namespace mw::test {

bool handler_test_environment(const std::string& name) {
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=/nonexistent/mw-" + name).c_str(), 1);
    init_agent(APP_VERSION);
    return true;
}

HeaderPairs pairs(std::initializer_list<std::pair<const char*, std::string>> list) {
    HeaderPairs out;
    for (const auto& [k, v] : list) out.emplace_back(k, v);
    return out;
}

HandlerConfig handler_config(const std::string& server_url, const std::filesystem::path& data_dir) {
    HandlerConfig config;
    config.server_url = server_url;
    config.art_cache_dir = data_dir / "art-cache";
    config.data_dir = data_dir;
    config.app_version = APP_VERSION;
    config.prefetch = false;
    return config;
}

// The server may call current() as soon as it is built, so mutex_ and script_ must stay declared
// before server_.
ScriptedServer::ScriptedServer(Script first)
    : script_(std::move(first)), server_([this](const Request& r) { return current()(r); }) {}

void ScriptedServer::script(Script next) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests that already took their copy still answer with the earlier script.
    script_ = std::move(next);
}

// A copy, so the answer is made without the lock held.
ScriptedServer::Script ScriptedServer::current() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_;
}

}  // namespace mw::test
