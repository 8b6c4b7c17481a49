#include "main.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_context.hpp"
#include "auth.hpp"
#include "platform/folders.hpp"
#include "platform/graphics.hpp"
#include "opener.hpp"
#include "platform/thread.hpp"
#include "text.hpp"
#include "updates.hpp"

namespace mw {

OnceCell<Handler> HANDLER;

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
constexpr std::size_t REQUEST_THREAD_STACK = 2 * 1024 * 1024;
// Request threads kept waiting for the next request once theirs is answered,
// as many as the page has requests in flight when it loads or asks the game
// server many things at once: each burst is then served without starting and
// ending a thread per request. A request that takes long (a sign-in, a slow
// forward) still never holds up another, since a new thread starts whenever
// every one is busy.
constexpr std::size_t IDLE_REQUEST_THREADS = 64;

bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

bool printable_value(std::string_view v) {
    for (unsigned char c : v) {
        if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return false;
    }
    return true;
}

}  // namespace

std::string server_base_url_from(const std::optional<std::string>& value) {
    std::string url = value ? trim_unicode(*value).value_or(std::string()) : std::string();
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) return url;
    return DEFAULT_SERVER_URL;
}

std::string server_base_url() { return server_base_url_from(platform::env_var("MW_DESKTOP_SERVER")); }

bool prefetch_from(const std::optional<std::string>& value) { return !(value && *value == "0"); }

HandlerRequest build_handler_request(platform::SchemeRequest request) {
    HandlerRequest out;
    out.method = request.method;

    std::string_view uri = request.uri;
    if (auto hash = uri.find('#'); hash != std::string_view::npos) uri = uri.substr(0, hash);
    std::string_view rest = uri;
    if (auto scheme = uri.find("://"); scheme != std::string_view::npos) {
        rest = uri.substr(scheme + 3);
        auto slash = rest.find_first_of("/?");
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    auto q = rest.find('?');
    std::string_view path = q == std::string_view::npos ? rest : rest.substr(0, q);
    out.path = path.empty() ? "/" : std::string(path);
    out.query = q == std::string_view::npos ? std::string() : std::string(rest.substr(q + 1));

    // Distinct names in order of first appearance, each with all its values:
    // every field is numbered with its name's group, then the fields are laid
    // out group by group, in one pass each (a request may carry many fields).
    const std::size_t count = request.headers.size();
    std::unordered_map<std::string, std::size_t> group_of_name;
    std::vector<std::string> names;  // by group
    std::vector<std::size_t> group(count);
    std::vector<std::size_t> group_size;
    group_of_name.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto [it, fresh] = group_of_name.try_emplace(ascii_lower(request.headers[i].first), names.size());
        if (fresh) {
            names.push_back(it->first);
            group_size.push_back(0);
        }
        group[i] = it->second;
        ++group_size[it->second];
    }
    std::vector<std::size_t> next(names.size());  // where each group's next field goes
    for (std::size_t g = 1; g < names.size(); ++g) next[g] = next[g - 1] + group_size[g - 1];
    out.headers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& value = request.headers[i].second;
        out.headers[next[group[i]]++] = {names[group[i]], printable_value(value) ? value : std::string()};
    }
    out.body = std::move(request.body);
    return out;
}

std::optional<platform::SchemeAnswer> build_scheme_answer(HandlerResponse response) {
    if (response.status < 100 || response.status > 999) return std::nullopt;
    platform::SchemeAnswer answer;
    answer.status = response.status;
    for (auto& [name, value] : response.headers) {
        if (name.empty()) return std::nullopt;
        for (unsigned char c : name) {
            if (!is_token_char(c)) return std::nullopt;
        }
        for (unsigned char c : value) {
            if ((c < 0x20 && c != '\t') || c == 0x7F) return std::nullopt;
        }
        answer.headers.emplace_back(ascii_lower(name), std::move(value));
    }
    answer.body = std::move(response.body);
    return answer;
}

Result<LaunchOptions> parse_command_line(const std::vector<std::string>& args) {
    LaunchOptions options;
    for (const auto& arg : args) {
        if (arg == "--automation") options.automation = true;
        else return error("unknown argument \"" + arg + "\" (the only option is --automation)");
    }
    return options;
}

platform::SchemeAnswer starting_answer() { return platform::SchemeAnswer{503, {}, "starting"}; }

void serve_scheme_request(const std::shared_ptr<Handler>& handler, platform::SchemeRequest request,
                          const platform::SchemeResponder& responder) {
    if (!handler) {
        responder(starting_answer());
        return;
    }
    responder(answer_from([&] { return route_request(*handler, build_handler_request(std::move(request))); }));
}

platform::SchemeAnswer answer_from(const std::function<HandlerResponse()>& route) {
    std::optional<platform::SchemeAnswer> answer;
    try {
        answer = build_scheme_answer(route());
    } catch (const std::exception& e) {
        // The page must never wait forever for an answer.
        std::fprintf(stderr, "[mw-desktop] request failed: %s\n", e.what());
    }
    return answer ? std::move(*answer) : platform::SchemeAnswer{500, {}, {}};
}

bool composite_page(const Result<std::string>& gl) {
    // Where GL runs on the processor, compositing the window costs more than
    // the page's whole frame: the page is then painted without it.
    if (!gl || classify_gl_renderer(*gl) != GlKind::Software) return true;
    std::fprintf(stderr, "[mw-desktop] software GL (%s): the page is painted without compositing\n", gl->c_str());
    return false;
}

GlRendererSource early_gl_look(GlRendererSource look) {
    if (!look) return look;
    // Making a GL context takes a while (tens of milliseconds on a software
    // rasteriser): it is made at once on a thread of its own, and whoever
    // asks first waits only for what is left of it. Without a thread the
    // look is made when first asked. Either way it is made once: the window
    // and the page's question share its answer.
    auto found = std::make_shared<std::promise<Result<std::string>>>();
    std::shared_future<Result<std::string>> answer = found->get_future().share();
    if (!platform::start_thread({"gl-look", 0, true}, [found, look] { found->set_value(look()); })) {
        answer = std::async(std::launch::deferred, look).share();
    }
    return [answer] { return answer.get(); };
}

void spawn_request_thread(platform::SchemeRequest request, platform::SchemeResponder responder) {
    // Never destroyed: request threads may still be at work when the process ends.
    static platform::WorkerPool* const pool =
        new platform::WorkerPool({"", REQUEST_THREAD_STACK, true}, IDLE_REQUEST_THREADS);
    auto started = pool->run([request = std::move(request), responder = std::move(responder)]() mutable {
        serve_scheme_request(HANDLER.get(), std::move(request), responder);
    });
    if (!started) platform::fatal("failed to spawn thread: " + started.message());
}

Result<std::filesystem::path> app_data_folder(const AppContext& context) {
    auto local = platform::local_data_folder();
    if (!local) return Error{local.message()};
    return *local / context.config.identifier;
}

Result<StartedHost> start_host(const AppContext& context, GlRendererSource gl_renderer) {
    // 1. The application's data folder (not created here).
    auto found = app_data_folder(context);
    if (!found) return Error{found.message()};
    const std::filesystem::path data_dir = *found;

    // 2. Installed art beside the executable, only when it holds index.json.
    std::optional<std::filesystem::path> installed_art;
    if (auto resources = platform::executable_folder()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(*resources / "art" / "index.json", ec)) installed_art = *resources / "art";
    }

    HandlerConfig config;
    config.server_url = server_base_url();                                      // 3
    config.art_cache_dir = data_dir / "art-cache";                              // 4
    config.prefetch = prefetch_from(platform::env_var("MW_DESKTOP_PREFETCH"));  // 5
    config.app_version = context.package.version.to_string();                   // 6
    config.data_dir = data_dir;
    config.installed_art_dir = installed_art;
    config.gl_renderer = std::move(gl_renderer);
    // The keyring is read here, on this thread (in the app, once its window
    // is made and while the page's web process starts). Read on a thread of
    // its own, it raced the window's set-up in GLib's type system:
    // libsecret's first D-Bus call registers GIO types while the web engine
    // initialises its classes under GLib's class lock, and the two threads
    // can wait on each other for good (seen: the app never opened its window).
    if (auto stored = load_session(session_file_path(data_dir), config.server_url)) {
        config.stored_session = std::make_shared<const Token>(std::move(*stored));
    }

    // Every call to the game server carries the app version.
    init_agent(config.app_version);

    // 7. The handler; it answers requests once published.
    const AppContext* ctx = &context;  // the record outlives the event loop
    AssetGetter assets = [ctx](std::string_view path) { return resolve_asset(*ctx, path); };
    auto handler = Handler::create(std::move(config), std::move(assets), open_url);

    start_art_index_thread(handler);  // 8

    // 9. Self-update, only when it runs; its state is published before the handler.
    if (updates_enabled()) {
        auto state = update_state_new(context.package.version.to_string(), data_dir, context.config.plugin_settings);
        set_update_control(*handler, as_update_control(state));
        start_update_thread(state);
        UPDATES.set(state);
    }
    HANDLER.set(handler);  // 10
    return StartedHost{handler, data_dir};
}

namespace {

Status setup(platform::App& app, const AppContext& context, GlRendererSource gl_renderer) {
    auto data_dir = app_data_folder(context);
    if (!data_dir) return Error{data_dir.message()};

    // 11. The one window, at the root of the local origin.
    platform::WindowOptions window;
    window.label = "main";
    window.url = "mwapp://localhost/";
    window.title = context.config.product_name;
    window.width = 1280;
    window.height = 800;
    window.min_width = 960;
    window.min_height = 600;
    window.data_dir = data_dir->string();
    window.icon = context.default_window_icon;
    // The look at the GL began with the process.
    window.composited = [gl_renderer] { return composite_page(look_at_gl(gl_renderer)); };
    if (Status opened = app.create_window(window); !opened) return opened;

    // The host starts while the page's web process does, which takes longer:
    // the page asks for nothing before this returns to the event loop.
    auto host = start_host(context, std::move(gl_renderer));
    if (!host) return Error{host.message()};
    return ok();
}

}  // namespace

int app_main(int argc, char** argv) {
    auto launch = parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!launch) {
        std::fprintf(stderr, "menhirwarden: %s\n", launch.message().c_str());
        return 2;
    }

    // A closed pipe on standard error must not end the app: its log lines are
    // written from background threads at any time.
    std::signal(SIGPIPE, SIG_IGN);

    // The window's way of painting waits for the look at the GL, so it
    // begins first, beside the rest of the start.
    GlRendererSource gl_renderer = early_gl_look(platform::gl_renderer_name);

    // The application record is built on a thread of its own with a large stack.
    std::shared_ptr<AppContext> context;
    auto builder = platform::start_thread({"app-context", CONTEXT_THREAD_STACK, false}, [&context] {
        context = std::make_shared<AppContext>(build_app_context(embedded_asset_table()));
    });
    if (!builder) platform::fatal("unable to create thread with 8MiB stack: " + builder.message());
    if (!builder->join() || !context) {
        std::fputs("building the generated application record failed\n", stderr);
        std::fflush(stderr);
        std::_Exit(101);
    }

    auto app = platform::App::build();
    if (!app) platform::fatal("Menhirwarden could not start: " + app.message());
    (*app)->register_scheme("mwapp", spawn_request_thread);
    if (launch->automation) {
        const SemVer& version = context->package.version;
        (*app)->allow_automation({context->config.product_name, version.major, version.minor, version.patch});
    }
    (*app)->set_setup([context, gl_renderer](platform::App& a) { return setup(a, *context, gl_renderer); });

    Status run = (*app)->run(install_on_exit);
    if (!run) platform::fatal("Failed to setup app: " + run.message());
    // Request and background threads may still be at work and use the
    // handler and the record: end without running static destructors.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace mw
