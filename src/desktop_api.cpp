// The small JSON API the page reaches under "/__desktop/": what the page
// cannot do from inside the web view (the system browser, the credential
// store, the update component, the host's statistics).
#include <chrono>
#include <cstdio>
#include <utility>

#include "art.hpp"
#include "auth.hpp"
#include "handler.hpp"
#include "opener.hpp"
#include "strict_json.hpp"
#include "text.hpp"
#include "updates.hpp"

namespace mw {

namespace {

constexpr auto WS_TICKET_TIMEOUT = std::chrono::seconds(10);
constexpr auto REVOKE_TIMEOUT = std::chrono::seconds(5);


// Letters, digits and "-._~" stand as they are; every other byte is %XX.
std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

nlohmann::json ok_body() { return nlohmann::json{{"ok", true}}; }

HandlerResponse desktop_info(const Handler& handler) {
    std::optional<Token> session = handler.session();
    std::optional<std::string> index = index_id(handler.art());
    nlohmann::json answer = nlohmann::json::object();
    answer["version"] = handler.config().app_version;
    answer["server"] = handler.config().server_url;
    answer["signedIn"] = session.has_value();
    answer["name"] = session ? nlohmann::json(session->name) : nlohmann::json(nullptr);
    answer["artIndex"] = index ? nlohmann::json(*index) : nlohmann::json(nullptr);
    answer["bundled"] = installed_files(handler.art());
    return json_response(200, answer);
}

HandlerResponse desktop_stats(Handler& handler) {
    nlohmann::json stats = art_stats(handler.art());
    stats["proxiedBytes"] = handler.proxied_bytes.load();
    stats["gameRevalidated"] = handler.game_revalidated.load();
    return json_response(200, stats);
}

// What draws the web view's GL, for the page's renderer choice: the web view
// may hide the name from the page and grant a context that a software
// rasteriser draws, so the page cannot tell by itself.
HandlerResponse desktop_graphics(const Handler& handler) {
    const Result<std::string>& renderer = handler.gl_renderer();
    nlohmann::json answer = nlohmann::json::object();
    if (!renderer) {
        answer["kind"] = "unknown";
        answer["reason"] = renderer.message();
        answer["renderer"] = nullptr;
        return json_response(200, answer);
    }
    const GlKind kind = classify_gl_renderer(*renderer);
    answer["kind"] = kind == GlKind::Software ? "software" : kind == GlKind::Hardware ? "hardware" : "unknown";
    answer["reason"] = kind == GlKind::Unknown ? "the GL driver gives no renderer name" : "";
    answer["renderer"] = *renderer;
    return json_response(200, answer);
}

HandlerResponse desktop_update(const Handler& handler) {
    // The status is asked for after the lock is released.
    std::shared_ptr<UpdateControl> control = handler.update_control();
    if (control) return json_response(200, control->status());
    return json_response(200, nlohmann::json{{"current", handler.config().app_version}, {"state", "off"}});
}

HandlerResponse desktop_open(Handler& handler, const HandlerRequest& request) {
    static const std::vector<json::FieldSpec> fields = {{"url", json::FieldKind::String}};
    auto read = json::read_record(request.body, fields);
    if (!read) return error_json(400, "bad request");
    Result<std::string> target = open_target(std::get<std::string>((*read)[0]), handler.config().server_url);
    if (!target) return error_json(400, target.message());
    const Opener& opener = handler.opener();
    Status opened = opener ? opener(*target) : open_url(*target);
    if (!opened) {
        // The page says it where the player asked; the cause stays here too.
        std::string line = "[mw-desktop] a link was not opened: " + opened.message() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return error_json(500, opened.message());
    }
    return json_response(200, ok_body());
}

HandlerResponse desktop_ws_url(Handler& handler) {
    const std::optional<std::string> token = session_token(handler);
    if (!token) return error_json(401, "Sign in with Discord first.");
    const std::string& server_url = handler.config().server_url;
    Result<ServerReply> reply = call_server("POST", server_url + "/auth/desktop/ws-ticket",
                                            {{"Authorization", "Bearer " + *token}}, std::string(), WS_TICKET_TIMEOUT);
    if (!reply) return error_json(502, not_reachable_text(reply.message()));
    if (reply->status == 200) {
        Result<WsTicket> ticket = parse_ws_ticket(reply->body);
        if (!ticket) return error_json(502, not_understood_text());
        return json_response(200, nlohmann::json{{"url", ws_url_for(server_url, ticket->ticket)}});
    }
    if (reply->status == 401) {
        forget_session_holding(handler, *token);
        return error_json(401, "Your sign-in expired; sign in again.");
    }
    return error_json(502, not_reachable_text(std::to_string(reply->status)));
}

HandlerResponse desktop_sign_in(Handler& handler) {
    if (handler.sign_in_busy.exchange(true)) return error_json(409, "A sign-in is already open in your browser.");
    std::optional<Result<Token>> signed_in;
    {
        // Cleared on every way out of the sign-in, so that one failed or
        // interrupted attempt never locks the player out of the next.
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag.store(false); }
        } release{handler.sign_in_busy};
        const Opener& opener = handler.opener();
        signed_in.emplace(sign_in(handler.config().server_url, opener ? opener : Opener(open_url)));
    }
    if (!*signed_in) return error_json(400, signed_in->message());
    Token token = std::move(signed_in->value());
    if (Status saved = save_session(handler.session_file(), token); !saved) {
        std::string line = "[mw-desktop] token not kept: " + saved.message() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    std::string name = token.name;
    handler.replace_session(std::move(token));
    return json_response(200, nlohmann::json{{"name", std::move(name)}});
}

HandlerResponse desktop_update_restart(Handler& handler) {
    std::shared_ptr<UpdateControl> control = handler.update_control();
    if (!control) return error_json(404, "No update here.");
    const nlohmann::json status = control->status();
    const bool ready = status.is_object() && status.contains("state") && status["state"].is_string() &&
                       status["state"].get_ref<const std::string&>() == "ready";
    if (!ready) return error_json(409, "No update is ready yet.");
    spawn_update_install(std::move(control));
    return json_response(202, ok_body());
}

}  // namespace

Result<std::string> open_target(std::string_view url, std::string_view server_url) {
    std::string target(url);
    // A path on the game server; "//host/..." is a link elsewhere and stays.
    if (target.starts_with("/") && (target == "/" || !target.starts_with("//"))) {
        target = std::string(server_url) + target;
    }
    const std::string own = std::string(server_url) + "/";
    if (target.starts_with("https://") || target.starts_with(own)) return target;
    return error("only web links");
}

std::string ws_url_for(std::string_view server_url, std::string_view ticket) {
    // The ticket comes from the server; encoded, no character of it can end
    // the query value or add parameters of its own.
    return ws_origin(server_url) + "/ws?wst=" + percent_encode(ticket);
}

GlKind classify_gl_renderer(std::string_view renderer) {
    // Software rasterisers by name, in any case; "software" also catches the
    // generic "Software Rasterizer" and vendors' own software renderers. A
    // layer over another driver names that driver too ("zink ... (llvmpipe
    // ...)"), so a software name anywhere wins.
    static constexpr std::string_view software[] = {
        "llvmpipe", "softpipe", "lavapipe", "swiftshader", "swrast", "software", "basic render", "osmesa",
        "mesa offscreen", "gdi generic",
    };
    const std::string text = ascii_lower(renderer);
    bool named = false;
    for (char c : text) named = named || (c != ' ' && c != '\t');
    if (!named) return GlKind::Unknown;
    for (std::string_view name : software) {
        if (text.find(name) != std::string::npos) return GlKind::Software;
    }
    return GlKind::Hardware;
}

HandlerResponse desktop_api(Handler& handler, const HandlerRequest& request, std::string_view name) {
    if (request.method == "GET") {
        if (name == "info") return desktop_info(handler);
        if (name == "stats") return desktop_stats(handler);
        if (name == "update") return desktop_update(handler);
        if (name == "graphics") return desktop_graphics(handler);
    } else if (request.method == "POST") {
        if (name == "open") return desktop_open(handler, request);
        if (name == "ws-url") return desktop_ws_url(handler);
        if (name == "sign-in") return desktop_sign_in(handler);
        if (name == "sign-out") {
            sign_out(handler);
            return json_response(200, ok_body());
        }
        if (name == "update/later") {
            handler.with_update_control([](UpdateControl& control) { control.later(); });
            return json_response(200, ok_body());
        }
        if (name == "update/restart") return desktop_update_restart(handler);
    }
    return error_json(404, "not found");
}

void sign_out(Handler& handler) {
    if (auto token = session_token(handler)) {
        // Whatever the server answers, the local session ends.
        (void)call_server("POST", handler.config().server_url + "/auth/desktop/revoke",
                          {{"Authorization", "Bearer " + *token}}, std::string(), REVOKE_TIMEOUT);
    }
    forget_session(handler);
}

}  // namespace mw
