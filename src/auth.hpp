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

#include "header_pairs.hpp"
#include "opener.hpp"
#include "platform/loopback.hpp"
#include "result.hpp"

namespace mw {

// ---- HTTP client -----------------------------------------------------------

// One answer of the game server; every status is a reply.
struct ServerReply {
    std::uint16_t status = 0;
    // One pair per header line, in the order received: the name in lower
    // case, the value that of the first line with that name, trimmed.
    HeaderPairs headers;
    std::string body;  // transfer and gzip coding removed
};

// The largest answer body a reply holds (128 MiB).
inline constexpr std::size_t MAX_REPLY_BODY = 134'217'728;

// Sets the app version sent as X-MW-Desktop and in the User-Agent; call once
// at start, before the first call_server (the agent keeps the version it was
// built with).
void init_agent(std::string app_version);

// One blocking call to the game server. Transport failures and oversized
// bodies are errors; every HTTP status is a reply. `body` absent: no body and
// no Content-Length; present (even empty): sent with its length. `timeout`
// bounds the whole call. Redirects are not followed. A header whose name is
// not an HTTP token or whose value holds CR, LF or NUL is refused unsent.
Result<ServerReply> call_server(std::string_view method, const std::string& url, const HeaderPairs& headers,
                                const std::optional<std::string>& body, std::chrono::milliseconds timeout);

// The value of the first header named `name` (ASCII case ignored).
std::optional<std::string> reply_header(const ServerReply& reply, std::string_view name);

// "The game server is not reachable ({})." around a call_server error.
std::string not_reachable_text(std::string_view error);
// "The server's answer was not understood."
std::string not_understood_text();

// ---- Records read from the game server ------------------------------------

// The answer to the sign-in's token exchange.
struct Reply {
    std::string token;
    std::uint64_t expires_at = 0;  // JSON `expiresAt`
    std::string name;
};
Result<Reply> parse_reply(std::string_view body);

// The answer to the socket-ticket request.
struct WsTicket {
    std::string ticket;
};
Result<WsTicket> parse_ws_ticket(std::string_view body);

// ---- Stored session --------------------------------------------------------

// The stored session, in the field order of its stored JSON.
struct Token {
    std::string token;
    std::uint64_t expires_at = 0;  // JSON `expiresAt`: milliseconds since the Unix epoch
    std::string name;
    std::string server;
};

// The stored form: compact JSON, keys token, expiresAt, name, server.
std::string token_json(const Token& token);
// Reads a stored form strictly (object or four-element array).
Result<Token> parse_token(std::string_view text);
// The stored text as a session for `server_url` at `now_ms`: nothing when it
// is unreadable, for another server, or not later than now.
std::optional<Token> session_from_stored(std::string_view stored, const std::string& server_url,
                                         std::uint64_t now_ms);
// The system clock in whole milliseconds since the Unix epoch (0 before 1970).
std::uint64_t now_millis();

// The credential-store entry that holds the session.
inline constexpr const char* CREDENTIAL_SERVICE = "Menhirwarden";
inline constexpr const char* CREDENTIAL_USER = "desktop-session";
// Stored forms longer than this many UTF-16 code units are not saved.
inline constexpr std::size_t MAX_STORED_UTF16_UNITS = 1280;

// The legacy session.json that earlier versions left in the data folder; it
// is only ever deleted.
std::filesystem::path session_file_path(const std::filesystem::path& data_dir);
// The session held in the credential store for `server_url`, if any; the
// legacy file is never read.
std::optional<Token> load_session(const std::filesystem::path& session_file, const std::string& server_url);
// Writes the session into the credential store (never into a file).
Status save_session(const std::filesystem::path& session_file, const Token& token);
// Deletes the stored session and the legacy file; failures are ignored.
void delete_session(const std::filesystem::path& session_file);
// Like delete_session, but leaves a stored session alone unless it carries
// `token_text`: forgetting a refused older token must not erase a newer
// sign-in that was saved meanwhile. The legacy file is removed either way.
void delete_session_holding(const std::filesystem::path& session_file, const std::string& token_text);

// ---- Sign-in through the system browser -------------------------------------

struct Pkce {
    std::string verifier;   // base64url of 32 random bytes, 43 characters
    std::string challenge;  // base64url of SHA-256 of the verifier's text
};
Pkce make_pkce();
std::string pkce_challenge(std::string_view verifier);
std::string base64url(std::string_view bytes);

// The value of the first `name=` parameter of a query, as written.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// The browser's request, as far as the sign-in looks at it (the method and
// the target as written): the query when it is "GET /captured", nothing for
// any other request.
std::optional<std::string> captured_query(std::string_view method, std::string_view target);

// The answer to the browser: the status, Content-Type, Cache-Control,
// Referrer-Policy and the body; the listener adds Content-Length and
// "Connection: close".
platform::LoopbackAnswer loopback_page(int status, std::string_view body);
extern const std::string SIGNED_IN_PAGE;
extern const std::string NOT_FINISHED_PAGE;

// The token-exchange request body: {"code":...,"verifier":...}.
std::string token_exchange_body(std::string_view code, std::string_view verifier);

// How long the sign-in waits; tests shorten these.
struct SignInTimes {
    std::chrono::milliseconds wait{300'000};      // for the browser to come back
    std::chrono::milliseconds connection{2'000};  // for one browser connection's request line and headers, all reads together
};

// The most a browser request's line and headers may hold together (a
// browser's are well under this); a request with more is refused.
inline constexpr std::size_t MAX_BROWSER_REQUEST_BYTES = 16 * 1024;

// Signs the player in through the system browser; blocks up to 300 seconds.
// Never throws: every way out is a Token or a message.
Result<Token> sign_in(const std::string& server_url, const Opener& opener);
Result<Token> sign_in(const std::string& server_url, const Opener& opener, const SignInTimes& times);

}  // namespace mw
