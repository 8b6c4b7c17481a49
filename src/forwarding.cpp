// Forwarding of the page's game-server paths, with the in-memory cache of
// game files that the arena loads on every match.
#include <array>
#include <chrono>
#include <utility>

#include "auth.hpp"
#include "handler.hpp"
#include "text.hpp"

namespace mw {

namespace {

constexpr std::string_view TEXT_PLAIN = "text/plain; charset=utf-8";
constexpr std::string_view OCTET_STREAM = "application/octet-stream";
constexpr auto FORWARD_TIMEOUT = std::chrono::seconds(60);

// Request headers the page may pass on to the server.
constexpr std::array<std::string_view, 3> PASSED_HEADERS{"Content-Type", "Accept", "Range"};
// Passed on only outside the game paths: there the cache does its own
// revalidation, and a 304 meant for the page's cache would arrive as a
// 304 with nothing to answer from.
constexpr std::array<std::string_view, 2> CONDITIONAL_HEADERS{"If-None-Match", "If-Modified-Since"};
// Answer headers handed back to the page, under these names, in this order.
constexpr std::array<std::string_view, 6> ANSWER_HEADERS{"content-type",  "cache-control", "etag",
                                                         "last-modified", "content-range", "accept-ranges"};



// Whether a path holds a "." or ".." segment, written plainly or
// percent-encoded in either case ("%2e", "%2F"), with a backslash counted as
// a separator as some servers count it. The server would resolve such a
// segment and so carry the session's token outside the prefix the page
// asked for ("/game/x/../../auth/...").
bool has_dot_segment(std::string_view path) {
    const std::string decoded = percent_decode(path);
    std::string_view rest = decoded;
    while (true) {
        const auto end = rest.find_first_of("/\\");
        const std::string_view segment = rest.substr(0, end);
        if (segment == "." || segment == "..") return true;
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
}

// HTML from the server runs on the app's own origin, so it gets the same
// policy as the embedded pages. MIME types ignore case; so does the web view.
void add_policy_to_html(HandlerResponse& response, const Handler& handler) {
    for (const auto& [name, value] : response.headers) {
        if ((name == "content-type" || name == "Content-Type") && istarts_with_ascii(value, "text/html")) {
            response.headers.emplace_back("Content-Security-Policy", content_security_policy(handler));
            return;
        }
    }
}

}  // namespace

bool is_game_path(std::string_view path) { return path.starts_with("/game/") || path.starts_with("/game-derived/"); }

std::string game_cache_key(std::string_view path, std::string_view query) {
    std::string key(path);
    key += '?';
    key += query;
    return key;
}

std::optional<CachedGameResponse> game_cache_insert(GameCacheMap& entries, const std::string& key,
                                                    CachedGameResponse entry) {
    auto [it, inserted] = entries.try_emplace(key);
    std::optional<CachedGameResponse> replaced;
    if (!inserted) replaced = std::move(it->second);
    it->second = std::move(entry);
    return replaced;
}

std::optional<CachedGameResponse> game_cache_remove(GameCacheMap& entries, const std::string& key) {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    CachedGameResponse removed = std::move(it->second);
    entries.erase(it);
    return removed;
}

CachedGameResponse clone_cached_game_response(const CachedGameResponse& entry) { return entry; }

void game_cache_fill(GameCache& cache, const std::string& key, CachedGameResponse entry, std::uint64_t max_bytes) {
    const std::uint64_t size = entry.body.size();
    if (size > max_bytes) return;
    cache.total_bytes += size;
    if (auto replaced = game_cache_insert(cache.entries, key, std::move(entry))) {
        cache.total_bytes -= replaced->body.size();
    } else {
        cache.order.push_back(key);
    }
    while (cache.total_bytes > max_bytes && !cache.order.empty()) {
        const std::string oldest = std::move(cache.order.front());
        cache.order.pop_front();
        if (auto removed = game_cache_remove(cache.entries, oldest)) cache.total_bytes -= removed->body.size();
    }
}

std::string relative_location(std::string_view location, std::string_view server_url) {
    if (location.starts_with(server_url)) location.remove_prefix(server_url.size());
    return std::string(location);
}

bool says_signed_out(std::string_view body) { return body.find(R"("user":null)") != std::string_view::npos; }

HandlerResponse forward_request(Handler& handler, HandlerRequest request) {
    if (has_dot_segment(request.path)) return make_response(400, TEXT_PLAIN, "bad request: the path has a dot segment");
    const std::string& server_url = handler.config().server_url;
    std::string url = server_url + request.path;
    if (!request.query.empty()) url += "?" + request.query;

    const bool game = is_game_path(request.path);
    HeaderPairs headers;
    for (std::string_view name : PASSED_HEADERS) {
        if (auto value = header_value(request, name)) headers.emplace_back(std::string(name), std::move(*value));
    }
    if (!game) {
        for (std::string_view name : CONDITIONAL_HEADERS) {
            if (auto value = header_value(request, name)) headers.emplace_back(std::string(name), std::move(*value));
        }
    }
    // Copied out under the session's read lock; no lock is held during the call.
    const std::optional<std::string> token = session_token(handler);
    if (token) headers.emplace_back("Authorization", "Bearer " + *token);

    const bool cacheable = game && request.method == "GET";
    std::string key;
    std::optional<CachedGameResponse> cached;
    if (cacheable) {
        key = game_cache_key(request.path, request.query);
        auto cache = handler.lock_game_cache();
        auto it = cache->entries.find(key);
        if (it != cache->entries.end()) cached = clone_cached_game_response(it->second);
    }
    if (cached) headers.emplace_back("If-None-Match", cached->etag);

    std::optional<std::string> body;
    if (request.method != "GET" && request.method != "HEAD") body = std::move(request.body);

    Result<ServerReply> called = call_server(request.method, url, headers, body, FORWARD_TIMEOUT);
    if (!called) return make_response(502, TEXT_PLAIN, "game server unavailable: " + called.message());
    ServerReply& reply = *called;

    if (reply.status == 304 && cached) {
        handler.game_revalidated.fetch_add(1);
        HandlerResponse response = make_response(200, cached->content_type, std::move(cached->body));
        add_policy_to_html(response, handler);
        return response;
    }

    handler.proxied_bytes.fetch_add(reply.body.size());

    // Only a refusal of the token this request carried ends the session.
    if (token) {
        if (reply.status == 401 || (request.path == "/auth/session" && says_signed_out(reply.body))) {
            forget_session_holding(handler, *token);
        }
    }

    if (cacheable && reply.status == 200) {
        if (auto etag = reply_header(reply, "etag")) {
            CachedGameResponse entry{std::move(*etag),
                                     reply_header(reply, "content-type").value_or(std::string(OCTET_STREAM)),
                                     reply.body};
            auto cache = handler.lock_game_cache();
            game_cache_fill(*cache, key, std::move(entry));
        }
    }

    HandlerResponse response;
    response.status = reply.status;
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    for (std::string_view name : ANSWER_HEADERS) {
        if (auto value = reply_header(reply, name)) response.headers.emplace_back(std::string(name), std::move(*value));
    }
    if (auto location = reply_header(reply, "location")) {
        response.headers.emplace_back("Location", relative_location(*location, server_url));
    }
    add_policy_to_html(response, handler);
    response.body = std::move(reply.body);
    return response;
}

}  // namespace mw
