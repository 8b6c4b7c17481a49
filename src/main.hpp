// Start-up, the setup hook and the bridge between the web view's scheme
// requests and the router.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handler.hpp"
#include "once_cell.hpp"
#include "platform/webview.hpp"

namespace mw {

// Published by the setup hook before the window exists, after the update
// state (updates.hpp).
extern OnceCell<Handler> HANDLER;

// The built-in game server, used when MW_DESKTOP_SERVER is unset or unusable.
inline constexpr const char* DEFAULT_SERVER_URL = "https://play.menhirwarden.net";

// The game-server base URL from the value of MW_DESKTOP_SERVER (absent = unset).
std::string server_base_url_from(const std::optional<std::string>& value);
std::string server_base_url();

// Prefetching is off only when MW_DESKTOP_PREFETCH is exactly "0".
bool prefetch_from(const std::optional<std::string>& value);

// The web view's request as the router's record: lower-case header names
// grouped by first appearance, unprintable values as empty text.
HandlerRequest build_handler_request(platform::SchemeRequest request);

// The router's answer as the web view's; nothing when it cannot be sent
// (status out of range, a bad header name or value).
std::optional<platform::SchemeAnswer> build_scheme_answer(HandlerResponse response);

// The answer to send for what `route` gives: 500 with nothing when the route
// fails or its answer cannot be sent.
platform::SchemeAnswer answer_from(const std::function<HandlerResponse()>& route);

// The answer given before the handler is published.
platform::SchemeAnswer starting_answer();

// Body of one request thread: routes the request with `handler` (null while
// starting) and always calls the responder.
void serve_scheme_request(const std::shared_ptr<Handler>& handler, platform::SchemeRequest request,
                          const platform::SchemeResponder& responder);

// The scheme callback: moves the request onto a request thread of its own (a
// long-lived one that is idle, or a new one when every one is busy).
void spawn_request_thread(platform::SchemeRequest request, platform::SchemeResponder responder);

// What the command line asks of this run.
struct LaunchOptions {
    // A WebDriver session may drive the app's view (WebKitWebDriver starts
    // the app with this flag). Nothing but the command line turns it on.
    bool automation = false;
};

// The program's arguments (without the program name): "--automation" or
// nothing; any other argument is refused with a message.
Result<LaunchOptions> parse_command_line(const std::vector<std::string>& args);

struct AppContext;

struct StartedHost {
    std::shared_ptr<Handler> handler;
    std::filesystem::path data_dir;
};

// Whether the window composites its page, given the GL the host found:
// not where GL runs on the processor, which it then says on standard error.
bool composite_page(const Result<std::string>& gl);
// `look` begun at once on a thread of its own: a source that gives its
// answer, waiting for it if need be (empty stays empty).
GlRendererSource early_gl_look(GlRendererSource look);

// The application's data folder: the user's local data folder joined with
// the application identifier (not created here).
Result<std::filesystem::path> app_data_folder(const AppContext& context);

// Everything of start-up but the window: folders, settings from the
// environment, the handler, the background threads, and the published cells.
// `gl_renderer` tells the handler what draws the web view's GL (none: no word).
Result<StartedHost> start_host(const AppContext& context, GlRendererSource gl_renderer = {});

int app_main(int argc, char** argv);

}  // namespace mw
