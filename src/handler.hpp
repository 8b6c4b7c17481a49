// The host's shared state and the request/answer records that the scheme
// bridge hands to the router; the answer builders every route uses; the
// router itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "header_pairs.hpp"
#include "opener.hpp"
#include "result.hpp"

namespace mw {

// One request of the page to the local origin. Header names are lower case;
// `path` keeps its percent-encoding; `query` is the text after the first "?".
struct HandlerRequest {
    std::string method;
    std::string path;
    std::string query;
    HeaderPairs headers;
    std::string body;
};

// One answer. Headers are sent in order; a name may repeat.
struct HandlerResponse {
    std::uint16_t status = 200;
    HeaderPairs headers;
    std::string body;
};

// Finds the renderer string of the GL the web view draws with, or why it
// cannot; callable from any thread, asked at most once.
using GlRendererSource = std::function<Result<std::string>()>;
// What `look` says draws the web view's GL; an error when there is no look.
Result<std::string> look_at_gl(const GlRendererSource& look);

// Declared in auth.hpp.
struct Token;

struct HandlerConfig {
    std::string server_url;
    std::filesystem::path art_cache_dir;
    std::filesystem::path data_dir;
    std::string app_version;
    std::optional<std::filesystem::path> installed_art_dir;
    bool prefetch = true;
    // Empty: this host has no word on what draws the web view's GL.
    GlRendererSource gl_renderer;
    // The session kept from an earlier run, read before the handler is made;
    // null: signed out.
    std::shared_ptr<const Token> stored_session;
};

// An embedded front-end file: its bytes and MIME type.
struct Asset {
    std::string bytes;
    std::string mime;
};

// Looks a path up in the embedded front-end files; callable from any thread.
using AssetGetter = std::function<std::optional<Asset>(std::string_view path)>;

// Declared in art.hpp and updates.hpp.
class ArtCache;
class UpdateControl;

// One cached answer for a game file.
struct CachedGameResponse {
    std::string etag;
    std::string content_type;
    std::string body;
};

// Cached game-file answers, keyed by path + "?" + query. Every key of
// `entries` stands once in `order` (first-insertion order, oldest in front);
// `total_bytes` is the sum of the entries' body lengths.
struct GameCache {
    std::deque<std::string> order;
    std::unordered_map<std::string, CachedGameResponse> entries;
    std::uint64_t total_bytes = 0;
};

inline constexpr std::uint64_t GAME_CACHE_MAX_BYTES = 201326592;  // 192 MiB

using GameCacheMap = std::unordered_map<std::string, CachedGameResponse>;

// Whether a path names a game file or derived data ("/game/..." or
// "/game-derived/..."); only those answers are cached.
bool is_game_path(std::string_view path);
// The cache key: path, "?", query (the "?" even when the query is empty).
std::string game_cache_key(std::string_view path, std::string_view query);
// Stores `entry` under `key`, giving back the entry it replaced, if any.
std::optional<CachedGameResponse> game_cache_insert(GameCacheMap& entries, const std::string& key,
                                                    CachedGameResponse entry);
// Removes and gives back the entry under `key`, if any.
std::optional<CachedGameResponse> game_cache_remove(GameCacheMap& entries, const std::string& key);
// A copy of an entry, so that the cache's lock can be released before use.
CachedGameResponse clone_cached_game_response(const CachedGameResponse& entry);
// Puts an answer into the cache and evicts the oldest keys (first-insertion
// order) until the total is within `max_bytes`. An answer larger than the
// whole cap is not stored: it would only push every other entry out and then
// itself. A replaced key keeps its place in the order.
void game_cache_fill(GameCache& cache, const std::string& key, CachedGameResponse entry,
                     std::uint64_t max_bytes = GAME_CACHE_MAX_BYTES);

// The game cache, held locked for as long as this object lives.
class LockedGameCache {
public:
    LockedGameCache(std::mutex& mutex, GameCache& cache) : lock_(mutex), cache_(&cache) {}
    GameCache& operator*() const { return *cache_; }
    GameCache* operator->() const { return cache_; }

private:
    std::unique_lock<std::mutex> lock_;
    GameCache* cache_;
};

class Handler {
public:
    // Builds the one shared handler (the art cache comes to life here too).
    // The stored session is read meanwhile on a thread of its own; every use
    // of the session waits for that read, so a sign-in is never overwritten
    // by it.
    static std::shared_ptr<Handler> create(HandlerConfig config, AssetGetter assets, Opener opener);
    ~Handler();

    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    const HandlerConfig& config() const { return config_; }
    const AssetGetter& assets() const { return assets_; }
    const Opener& opener() const { return opener_; }
    ArtCache& art() const { return *art_; }
    const std::shared_ptr<ArtCache>& art_ptr() const { return art_; }
    // The legacy session file handed to delete_session.
    const std::filesystem::path& session_file() const { return session_file_; }

    // A copy of the signed-in session, taken under the read lock.
    std::optional<Token> session() const;
    // Replaces the session (a successful sign-in) under the write lock.
    void replace_session(Token token);
    // Drops the session in memory only; forget_session also clears the store.
    void clear_session();
    // Drops the session in memory only if it still holds `token_text`: a
    // refusal of an older token must not end a sign-in made meanwhile. True
    // when it dropped one.
    bool clear_session_if(const std::string& token_text);

    // A copy of the update control, taken under its read lock; null when
    // updates do not run.
    std::shared_ptr<UpdateControl> update_control() const;
    // Calls `fn` with the update control while its read lock is held; false
    // when there is none.
    bool with_update_control(const std::function<void(UpdateControl&)>& fn) const;

    LockedGameCache lock_game_cache() { return LockedGameCache(game_cache_mutex_, game_cache_); }

    // The GL renderer string from the configured source, asked on the first
    // call only (a context is made for it) and kept; callers meanwhile wait.
    const Result<std::string>& gl_renderer() const;

    // Body bytes of forwarded answers.
    std::atomic<std::uint64_t> proxied_bytes{0};
    // Game-file GETs answered from the game cache after a 304.
    std::atomic<std::uint64_t> game_revalidated{0};
    // True while a desktop sign-in runs; changed only by exchange.
    std::atomic<bool> sign_in_busy{false};

private:
    Handler(HandlerConfig config, AssetGetter assets, Opener opener);
    friend void set_update_control(Handler& handler, std::shared_ptr<UpdateControl> control);

    HandlerConfig config_;
    AssetGetter assets_;
    Opener opener_;
    std::shared_ptr<ArtCache> art_;
    std::filesystem::path session_file_;

    mutable std::shared_mutex session_mutex_;
    std::unique_ptr<Token> session_;  // null: signed out

    mutable std::shared_mutex update_mutex_;
    std::shared_ptr<UpdateControl> update_control_;

    std::mutex game_cache_mutex_;
    GameCache game_cache_;

    mutable std::once_flag gl_renderer_once_;
    mutable std::optional<Result<std::string>> gl_renderer_;
};

// Stores the update control, replacing an earlier one.
void set_update_control(Handler& handler, std::shared_ptr<UpdateControl> control);

// A copy of the session's bearer token; nothing when signed out.
std::optional<std::string> session_token(const Handler& handler);
// Signs out locally: memory first, then the credential store and legacy file.
void forget_session(Handler& handler);
// Signs out locally after the server refused `token_text`: memory and store
// are cleared only where they still hold that token; the legacy file goes.
void forget_session_holding(Handler& handler, const std::string& token_text);

// --- Answer builders (pure).

// Content-Type and X-Content-Type-Options "nosniff", in that order.
HandlerResponse make_response(std::uint16_t status, std::string_view content_type, std::string body);
// Compact JSON (object keys in byte-wise order) with "Cache-Control: no-store".
HandlerResponse json_response(std::uint16_t status, const nlohmann::json& value);
// {"error": message} as json_response.
HandlerResponse error_json(std::uint16_t status, std::string_view message);

// The first header whose name matches ignoring ASCII case.
std::optional<std::string> header_value(const HandlerRequest& request, std::string_view name);

// MIME type by the extension after the last "." (ASCII case folded).
std::string mime_for_path(std::string_view path);

// The outcome of a Range header over a body of known length.
struct RangeAnswer {
    std::uint16_t status = 200;              // 200, 206 or 416
    std::string body;                        // the whole body, the slice, or empty
    std::optional<std::string> content_range;  // 206 and 416 only
};
// One range at most; anything that cannot be served as one range is the
// whole body with 200.
RangeAnswer apply_range(const std::optional<std::string>& range, std::string body);

// "wss://" for an https base URL, "ws://" for http, else unchanged.
std::string ws_origin(std::string_view base_url);

// The Content-Security-Policy of every HTML page, for a game-server base URL.
std::string content_security_policy(std::string_view server_url);
std::string content_security_policy(const Handler& handler);

// Whether an Origin header value names the app's own origin: the web view's
// "mwapp://localhost", or "http://mwapp.localhost" with or without a port.
bool is_local_origin(std::string_view origin);

// --- Routes.

// Decides what answers one request; never fails.
HandlerResponse route_request(Handler& handler, HandlerRequest request);

// The game-server route for forwarded paths (forwarding.cpp).
HandlerResponse forward_request(Handler& handler, HandlerRequest request);
// A Location value with the game-server base URL taken off its front, so
// that the page stays on its own origin; any other value unchanged.
std::string relative_location(std::string_view location, std::string_view server_url);
// Whether an answer body says that the server no longer knows the player.
bool says_signed_out(std::string_view body);
// The JSON API under "/__desktop/"; `name` is the rest of the path
// (desktop_api.cpp).
HandlerResponse desktop_api(Handler& handler, const HandlerRequest& request, std::string_view name);
// The URL the desktop API's "open" hands to the opener for the page's `url`,
// or the error text ("only web links") when it may not be opened.
Result<std::string> open_target(std::string_view url, std::string_view server_url);
// The game socket's URL for a socket ticket: the server's WebSocket origin,
// "/ws?wst=" and the ticket as a query value.
std::string ws_url_for(std::string_view server_url, std::string_view ticket);
// How a GL renderer string draws: a software rasteriser's name, any other
// name (a graphics chip's driver), or no name at all.
enum class GlKind { Unknown, Software, Hardware };
GlKind classify_gl_renderer(std::string_view renderer);
// Revokes the session on the server (outcome ignored) and forgets it locally.
void sign_out(Handler& handler);

// Starts the "art-index" thread; a failure to start it is ignored.
void start_art_index_thread(const std::shared_ptr<Handler>& handler);

}  // namespace mw
