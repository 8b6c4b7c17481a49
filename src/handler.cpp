#include "handler.hpp"

#include <array>
#include <utility>

#include "art.hpp"
#include "auth.hpp"
#include "platform/thread.hpp"
#include "text.hpp"
#include "updates.hpp"

namespace mw {

namespace {

// Paths answered by the game server. "/hall" has no slash on purpose: every
// path that begins with it (the stylesheet /hall.css too) belongs to the server.
constexpr std::array<std::string_view, 5> FORWARDED_PREFIXES{"/auth/", "/api/", "/game/", "/game-derived/", "/hall"};

struct PageAlias {
    std::string_view requested;
    std::string_view served;
};
constexpr std::array<PageAlias, 3> PAGE_ALIASES{{
    {"/how-to-play", "/how-to-play.html"},
    {"/whats-new", "/whats-new.html"},
    {"/", "/index.html"},
}};

constexpr std::string_view DESKTOP_PREFIX = "/__desktop/";
constexpr std::string_view TEXT_PLAIN = "text/plain; charset=utf-8";


bool is_forwarded_path(std::string_view path) {
    for (std::string_view prefix : FORWARDED_PREFIXES) {
        if (path.starts_with(prefix)) return true;
        std::string_view bare = prefix.back() == '/' ? prefix.substr(0, prefix.size() - 1) : prefix;
        if (path == bare) return true;
    }
    return false;
}

// Only the app's own page may act with the player's session: a request that
// names another origin is refused, and so is one with more than one Origin
// field (which of them a browser meant cannot be told). Requests without an
// Origin header (plain navigations and same-origin GETs of the web view) go
// through.
bool foreign_origin(const HandlerRequest& request) {
    int count = 0;
    for (const auto& [name, value] : request.headers) {
        if (!iequals_ascii(name, "origin")) continue;
        if (++count > 1 || !is_local_origin(value)) return true;
    }
    return false;
}

HandlerResponse serve_art_route(Handler& handler, const HandlerRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") return error_json(405, "method not allowed");
    ArtResult result = serve_art(handler.art(), request.path);
    if (auto* failure = std::get_if<ArtFailure>(&result)) {
        return make_response(failure->status, TEXT_PLAIN, std::move(failure->text));
    }
    auto& file = std::get<ArtFile>(result);
    RangeAnswer range = apply_range(header_value(request, "range"), std::move(file.bytes));
    HandlerResponse response = make_response(range.status, mime_for_path(request.path), std::move(range.body));
    if (range.content_range) response.headers.emplace_back("Content-Range", std::move(*range.content_range));
    response.headers.emplace_back("Accept-Ranges", "bytes");
    response.headers.emplace_back("X-MW-Art-Source", art_source_name(file.source));
    if (request.method == "HEAD") response.body.clear();
    return response;
}

HandlerResponse serve_embedded_page(Handler& handler, const HandlerRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") return error_json(405, "method not allowed");
    std::string_view path = request.path;
    for (const auto& alias : PAGE_ALIASES) {
        if (path == alias.requested) {
            path = alias.served;
            break;
        }
    }
    std::optional<Asset> asset = handler.assets() ? handler.assets()(path) : std::nullopt;
    if (!asset) return make_response(404, TEXT_PLAIN, "not found");
    const bool html = asset->mime.starts_with("text/html");
    HandlerResponse response = make_response(200, asset->mime, std::move(asset->bytes));
    if (html) {
        response.headers.emplace_back("Content-Security-Policy", content_security_policy(handler));
        response.headers.emplace_back("Cache-Control", "no-cache");
    }
    // HEAD gets the page as GET does, body included; the web view drops it.
    return response;
}

}  // namespace

Handler::Handler(HandlerConfig config, AssetGetter assets, Opener opener)
    : config_(std::move(config)), assets_(std::move(assets)), opener_(std::move(opener)) {}

Handler::~Handler() = default;

std::shared_ptr<Handler> Handler::create(HandlerConfig config, AssetGetter assets, Opener opener) {
    auto art = art_cache_new(config.server_url, config.installed_art_dir, config.art_cache_dir);
    auto session_file = session_file_path(config.data_dir);

    std::shared_ptr<Handler> handler(new Handler(std::move(config), std::move(assets), std::move(opener)));
    handler->art_ = std::move(art);
    handler->session_file_ = std::move(session_file);
    // The handler holds the one copy of the session from here on.
    if (auto stored = std::move(handler->config_.stored_session)) handler->session_ = std::make_unique<Token>(*stored);
    return handler;
}

Result<std::string> look_at_gl(const GlRendererSource& look) {
    if (!look) return error("this host does not look at its GL");
    return look();
}

const Result<std::string>& Handler::gl_renderer() const {
    std::call_once(gl_renderer_once_, [this] {
        gl_renderer_.emplace(look_at_gl(config_.gl_renderer));
    });
    return *gl_renderer_;
}

std::optional<Token> Handler::session() const {
    std::shared_lock lock(session_mutex_);
    if (!session_) return std::nullopt;
    return *session_;
}

void Handler::replace_session(Token token) {
    auto fresh = std::make_unique<Token>(std::move(token));
    std::unique_lock lock(session_mutex_);
    session_ = std::move(fresh);
}

void Handler::clear_session() {
    std::unique_ptr<Token> old;
    std::unique_lock lock(session_mutex_);
    old = std::move(session_);
}

bool Handler::clear_session_if(const std::string& token_text) {
    std::unique_ptr<Token> old;
    std::unique_lock lock(session_mutex_);
    if (!session_ || session_->token != token_text) return false;
    old = std::move(session_);
    return true;
}

std::shared_ptr<UpdateControl> Handler::update_control() const {
    std::shared_lock lock(update_mutex_);
    return update_control_;
}

bool Handler::with_update_control(const std::function<void(UpdateControl&)>& fn) const {
    std::shared_lock lock(update_mutex_);
    if (!update_control_) return false;
    fn(*update_control_);
    return true;
}

void set_update_control(Handler& handler, std::shared_ptr<UpdateControl> control) {
    std::shared_ptr<UpdateControl> old;
    std::unique_lock lock(handler.update_mutex_);
    old = std::exchange(handler.update_control_, std::move(control));
}

std::optional<std::string> session_token(const Handler& handler) {
    std::optional<Token> session = handler.session();
    if (!session) return std::nullopt;
    return std::move(session->token);
}

void forget_session(Handler& handler) {
    // Memory first, so that the next request goes out signed out whatever the
    // credential store does.
    handler.clear_session();
    delete_session(handler.session_file());
}

void forget_session_holding(Handler& handler, const std::string& token_text) {
    handler.clear_session_if(token_text);
    delete_session_holding(handler.session_file(), token_text);
}

HandlerResponse route_request(Handler& handler, HandlerRequest request) {
    const std::string_view path = request.path;

    if (path.size() >= DESKTOP_PREFIX.size() && path.starts_with(DESKTOP_PREFIX)) {
        if (foreign_origin(request)) return error_json(403, "forbidden origin");
        return desktop_api(handler, request, path.substr(DESKTOP_PREFIX.size()));
    }
    if (is_art_path(path)) return serve_art_route(handler, request);
    if (path == "/auth/discord") {
        // The page starts the browser sign-in through the desktop API; a plain
        // link here only brings the page back to its start.
        HandlerResponse response;
        response.status = 302;
        response.headers.emplace_back("Location", "/");
        return response;
    }
    if (is_forwarded_path(path)) {
        if (foreign_origin(request)) return error_json(403, "forbidden origin");
        if (path == "/auth/logout" && request.method == "POST") {
            sign_out(handler);
            return json_response(200, nlohmann::json{{"ok", true}});
        }
        return forward_request(handler, std::move(request));
    }
    return serve_embedded_page(handler, request);
}

void start_art_index_thread(const std::shared_ptr<Handler>& handler) {
    // The thread keeps the handler alive for the life of the process.
    (void)platform::start_thread({"art-index", 0, true}, [handler]() {
        art_index_loop(handler->art_ptr(), handler->config().prefetch);
    });
}

}  // namespace mw
