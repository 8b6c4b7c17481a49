// Game-server access and desktop sign-in: the HTTP client for every call to
// the game server, the stored session and the sign-in through the browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "handler.hpp"
#include "result.hpp"

namespace mw {

// One answer of the game server; every status is a reply.
struct ServerReply {
    std::uint16_t status = 0;
    HeaderPairs headers;  // as received, in order
    std::string body;
};

// Sets the app version sent as X-MW-Desktop on every call; once, at start.
void init_agent(std::string app_version);

// One blocking call to the game server. Transport failures and oversized
// bodies are errors; every HTTP status is a reply.
Result<ServerReply> call_server(std::string_view method, const std::string& url, const HeaderPairs& headers,
                                const std::optional<std::string>& body, std::chrono::milliseconds timeout);

std::optional<std::string> reply_header(const ServerReply& reply, std::string_view name);

// The stored session.
struct Token {
    std::string token;
    std::int64_t expires_at = 0;  // milliseconds since the Unix epoch
    std::string name;
    std::string server;
};

std::filesystem::path session_file_path(const std::filesystem::path& data_dir);
std::optional<Token> load_session(const std::filesystem::path& session_file, const std::string& server_url);
Status save_session(const std::filesystem::path& session_file, const Token& token);
void delete_session(const std::filesystem::path& session_file);

// Signs the player in through the system browser; blocks up to 300 seconds.
Result<Token> sign_in(const std::string& server_url, const Opener& opener);

struct WsTicket {
    std::string ticket;
};
Result<WsTicket> parse_ws_ticket(std::string_view body);

}  // namespace mw
