#include "webview.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "drag_positions.hpp"
#include "page_restarts.hpp"
#include "plain_paint.hpp"

namespace mw::platform {

namespace {

struct SchemeEntry {
    std::string scheme;
    SchemeHandler handler;
    App::Impl* impl = nullptr;
};

}  // namespace

bool main_view_may_open(std::string_view uri, const std::vector<std::string>& schemes) {
    if (uri == "about:blank") return true;
    for (const auto& scheme : schemes) {
        const std::string prefix = scheme + "://";
        if (uri.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

ScriptDialogStep script_dialog_step(ScriptDialogKind kind, bool automation, bool question_open) {
    if (kind != ScriptDialogKind::BeforeUnload) return ScriptDialogStep::Decline;
    if (automation) return ScriptDialogStep::Allow;
    return question_open ? ScriptDialogStep::Decline : ScriptDialogStep::AskPlayer;
}

bool leave_chosen(int response) { return response == GTK_RESPONSE_ACCEPT || response == QUESTION_WINDOW_GONE; }

PageEnd page_end_of(int reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return PageEnd::Crashed;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return PageEnd::MemoryLimit;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return PageEnd::EndedByHost;
    }
    return PageEnd::Crashed;
}

struct App::Impl {
    App* owner = nullptr;
    std::vector<std::unique_ptr<SchemeEntry>> schemes;
    std::function<Status(App&)> setup;
    std::function<void(RunEvent)> on_event;
    WebKitWebContext* context = nullptr;
    std::optional<AutomationInfo> automation;
    // The app's own view, handed to a WebDriver session that asks for one.
    WebKitWebView* main_view = nullptr;
    int open_windows = 0;
    bool setup_failed = false;
    std::string setup_error;

    // Location of every 3xx answer, by the address it answered; read when the
    // main frame receives that answer.
    std::mutex redirects_lock;
    std::map<std::string, std::string> redirects;

    std::vector<std::string> scheme_names() const {
        std::vector<std::string> names;
        for (const auto& s : schemes) names.push_back(s->scheme);
        return names;
    }

    // An address of one of our schemes.
    bool is_local(std::string_view uri) const { return uri != "about:blank" && main_view_may_open(uri, scheme_names()); }
};

namespace {

std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return body;
    char buf[65536];
    for (;;) {
        gsize got = 0;
        GError* err = nullptr;
        if (!g_input_stream_read_all(stream, buf, sizeof buf, &got, nullptr, &err)) {
            if (err) g_error_free(err);
            break;
        }
        body.append(buf, got);
        if (got < sizeof buf) break;
    }
    g_object_unref(stream);
    return body;
}

struct Finish {
    WebKitURISchemeRequest* request;
    SchemeAnswer answer;
    App::Impl* impl;
};

std::string header_of(const RawHeaders& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (g_ascii_strcasecmp(n.c_str(), std::string(name).c_str()) == 0) return v;
    }
    return {};
}

gboolean finish_on_main(gpointer data) {
    std::unique_ptr<Finish> f(static_cast<Finish*>(data));
    const std::string uri = webkit_uri_scheme_request_get_uri(f->request);
    {
        // Only the latest answer for an address counts; the entry is taken
        // when the main frame receives it.
        std::lock_guard<std::mutex> lock(f->impl->redirects_lock);
        std::string location = f->answer.status >= 300 && f->answer.status < 400
                                   ? header_of(f->answer.headers, "location")
                                   : std::string();
        if (!location.empty()) f->impl->redirects[uri] = location;
        else f->impl->redirects.erase(uri);
    }
    std::string* body = new std::string(std::move(f->answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, f->answer.status, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : f->answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    std::string content_type = header_of(f->answer.headers, "content-type");
    if (!content_type.empty()) {
        // The engine takes the MIME type from here, not from the header map.
        std::string mime = content_type.substr(0, content_type.find(';'));
        while (!mime.empty() && mime.back() == ' ') mime.pop_back();
        webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(f->request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    g_object_unref(f->request);
    return G_SOURCE_REMOVE;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* entry = static_cast<SchemeEntry*>(data);
    SchemeRequest copy;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    copy.method = method ? method : "GET";
    copy.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            copy.headers.emplace_back(name ? name : "", value ? value : "");
        }
    }
    copy.body = read_body(request);

    // Held until the answer is finished on the main thread.
    g_object_ref(request);
    auto done = std::make_shared<std::atomic<bool>>(false);
    App::Impl* impl = entry->impl;
    SchemeResponder responder = [request, done, impl](SchemeAnswer answer) {
        if (done->exchange(true)) return;
        // g_idle_add_full, not g_main_context_invoke: the latter runs the
        // function on the calling thread when the loop is not running.
        g_idle_add_full(G_PRIORITY_DEFAULT, finish_on_main, new Finish{request, std::move(answer), impl}, nullptr);
    };
    entry->handler(std::move(copy), std::move(responder));
}

std::string resolve_location(const std::string& base, const std::string& location) {
    if (location.find("://") != std::string::npos) return location;
    auto scheme_end = base.find("://");
    if (scheme_end == std::string::npos) return location;
    auto path_start = base.find('/', scheme_end + 3);
    std::string origin = path_start == std::string::npos ? base : base.substr(0, path_start);
    if (!location.empty() && location[0] == '/') return origin + location;
    std::string dir = path_start == std::string::npos ? origin + "/" : base.substr(0, base.rfind('/') + 1);
    return dir + location;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* impl = static_cast<App::Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(req);
        std::string_view u = uri ? uri : "";
        // The main view stays on the local origin; a new window is never opened.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !main_view_may_open(u, impl->scheme_names())) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(rd)) return FALSE;
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(rd);
        const char* uri = webkit_uri_response_get_uri(response);
        if (uri == nullptr) return FALSE;
        std::string target;
        {
            std::lock_guard<std::mutex> lock(impl->redirects_lock);
            auto it = impl->redirects.find(uri);
            if (it == impl->redirects.end()) return FALSE;
            target = resolve_location(uri, it->second);
            impl->redirects.erase(it);
        }
        webkit_policy_decision_ignore(decision);
        if (impl->is_local(target)) webkit_web_view_load_uri(view, target.c_str());
        return TRUE;
    }
    return FALSE;
}

// The page's text as one printable line of bounded length for the log.
std::string log_line(const char* text) {
    constexpr std::size_t LIMIT = 200;
    std::string out;
    for (const char* p = text ? text : ""; *p != '\0' && out.size() < LIMIT; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        out.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
    }
    return out;
}

// The page's own words when it would keep the player from leaving an arena.
constexpr const char* LEAVE_QUESTION = "Leave the arena?";

// Where a close of the window by the player stands.
enum class Closing {
    No,      // no close under way
    Asking,  // the page was asked whether it lets the window go
    Stayed,  // the player chose to stay; the page has not taken that in yet
};

// One window of the app, with the question that may be up over it. Lives as
// long as the window object.
struct WindowState {
    App::Impl* impl = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkWidget* question = nullptr;           // "Leave the arena?" while it is up
    WebKitScriptDialog* pending = nullptr;   // the page's request it answers
    Closing closing = Closing::No;
    bool gone = false;                       // the window is being destroyed
    std::string start_url{};                 // the page the window opened with
    PageRestarts restarts{};
};

// Runs `then` with the window's state once the page has answered a script
// sent now, unless the window went meanwhile. The page answers in order: a
// close asked of it before is answered first (after the player's answer, if
// it asks the player).
void after_page_round_trip(WindowState* state, void (*then)(WindowState*)) {
    struct Trip {
        GtkWidget* window;
        void (*then)(WindowState*);
    };
    webkit_web_view_evaluate_javascript(
        state->view, "0", -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            auto* trip = static_cast<Trip*>(data);
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value != nullptr) g_object_unref(value);
            auto* st = static_cast<WindowState*>(g_object_get_data(G_OBJECT(trip->window), "mw-window-state"));
            if (st != nullptr && !st->gone) trip->then(st);
            g_object_unref(trip->window);
            delete trip;
        },
        new Trip{GTK_WIDGET(g_object_ref(state->window)), then});
}

// Answers the page's pending request and takes the question down; safe to
// call when nothing is pending.
void settle_leave(WindowState* state, bool leave) {
    WebKitScriptDialog* pending = std::exchange(state->pending, nullptr);
    GtkWidget* question = std::exchange(state->question, nullptr);
    if (pending != nullptr) {
        webkit_script_dialog_confirm_set_confirmed(pending, leave ? TRUE : FALSE);
        webkit_script_dialog_close(pending);
        webkit_script_dialog_unref(pending);
    }
    if (question != nullptr) gtk_widget_destroy(question);
}

// The player's answer. Leaving a close takes the window down here: the
// engine's own close may already have been spent (see on_view_close).
// Staying holds off a late close of the engine until the page has taken the
// answer in.
void on_leave_answer(GtkDialog*, gint response, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    const bool leave = leave_chosen(response);
    settle_leave(state, leave);
    if (state->closing != Closing::Asking) return;
    if (leave) {
        state->closing = Closing::No;
        gtk_widget_destroy(state->window);
        return;
    }
    state->closing = Closing::Stayed;
    after_page_round_trip(state, [](WindowState* st) {
        if (st->closing == Closing::Stayed) st->closing = Closing::No;
    });
}

// A small window modal to the game's, "Stay" first in focus; Escape and its
// close button answer "Stay" as well. The page waits meanwhile.
void ask_to_leave(WindowState* state, WebKitScriptDialog* dialog) {
    state->pending = webkit_script_dialog_ref(dialog);
    GtkWidget* question =
        gtk_message_dialog_new(GTK_WINDOW(state->window),
                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", LEAVE_QUESTION);
    gtk_window_set_title(GTK_WINDOW(question), LEAVE_QUESTION);
    gtk_dialog_add_buttons(GTK_DIALOG(question), "Leave", GTK_RESPONSE_ACCEPT, "Stay", GTK_RESPONSE_REJECT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_REJECT);
    g_signal_connect(question, "response", G_CALLBACK(on_leave_answer), state);
    state->question = question;
    gtk_widget_show_all(question);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(question), GTK_RESPONSE_REJECT));
}

// A native dialog would open a window of its own over the game, titled with
// the page's address; the page has its own dialogs, so the host only logs and
// declines: alert dismissed, confirm false, prompt cancelled (null). When
// the page would keep the player, the player is asked whether to leave;
// under automation nobody would see the question, so leaving is allowed and
// a navigation never hangs.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    const char* name = "alert";
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            kind = ScriptDialogKind::Confirm;
            name = "confirm";
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            kind = ScriptDialogKind::Prompt;
            name = "prompt";
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            kind = ScriptDialogKind::BeforeUnload;
            name = "before-unload";
            break;
    }
    const ScriptDialogStep step =
        script_dialog_step(kind, state->impl->automation.has_value(), state->question != nullptr);
    if (step == ScriptDialogStep::AskPlayer) {
        ask_to_leave(state, dialog);
        return TRUE;
    }
    // Without a text set, a prompt's answer is null, as when cancelled.
    if (kind == ScriptDialogKind::Confirm || kind == ScriptDialogKind::BeforeUnload) {
        webkit_script_dialog_confirm_set_confirmed(dialog, step == ScriptDialogStep::Allow ? TRUE : FALSE);
    }
    std::fprintf(stderr, "[mw-desktop] script dialog %s (%s): %s\n",
                 step == ScriptDialogStep::Allow ? "allowed" : "declined", name,
                 log_line(webkit_script_dialog_get_message(dialog)).c_str());
    std::fflush(stderr);
    return TRUE;
}

// Closing the window asks the page first (its beforeunload may ask the
// player); the view's "close" then takes the window down. A page that no
// longer answers cannot ask, so its window goes at once.
gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (state->question != nullptr) {
        gtk_window_present(GTK_WINDOW(state->question));
        return TRUE;
    }
    if (!webkit_web_view_get_is_web_process_responsive(state->view)) return FALSE;
    state->closing = Closing::Asking;
    webkit_web_view_try_close(state->view);
    return TRUE;
}

// The view's "close": the page agreed to go, a script closed it, or a
// WebDriver session closed its view. During a close by the player it may
// also be the engine giving up on the page: WebKitGTK lets the window go
// when the page has not begun to answer a close within 50 ms, and again
// 50 ms after the player's answer (WebPageProxy's try-close timeout), which a
// loaded machine overruns. So during such a close the window goes only once
// the page has answered without asking, or the player chose to leave.
void on_view_close(WebKitWebView*, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (state->closing == Closing::No) {
        gtk_widget_destroy(state->window);
        return;
    }
    if (state->closing == Closing::Stayed || state->question != nullptr) return;
    after_page_round_trip(state, [](WindowState* st) {
        if (st->closing == Closing::Asking && st->question == nullptr) {
            st->closing = Closing::No;
            gtk_widget_destroy(st->window);
        }
    });
}

// Runs before the window's children go: the page's request is answered while
// the view still exists.
void on_window_destroying(GtkWidget*, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    state->gone = true;
    settle_leave(state, leave_chosen(QUESTION_WINDOW_GONE));
}

// Runs `then` with the window's state from the main loop, unless the window
// went meanwhile: the engine is not given a new load from inside its own
// signal.
void on_main_loop(WindowState* state, PageRecovery recovery, void (*then)(WindowState*, PageRecovery)) {
    struct Later {
        GtkWidget* window;
        PageRecovery recovery;
        void (*then)(WindowState*, PageRecovery);
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            auto* later = static_cast<Later*>(data);
            auto* st = static_cast<WindowState*>(g_object_get_data(G_OBJECT(later->window), "mw-window-state"));
            if (st != nullptr && !st->gone) later->then(st, later->recovery);
            return G_SOURCE_REMOVE;
        },
        new Later{GTK_WIDGET(g_object_ref(state->window)), recovery, then},
        +[](gpointer data) {
            auto* later = static_cast<Later*>(data);
            g_object_unref(later->window);
            delete later;
        });
}

// The page's process ended: its question, if it asked one, has nothing left
// to decide. A page that crashed or outgrew its memory is started again, up
// to the guard's limit, then the host's stopped page takes its place; one the
// host ended itself stays ended. During a close by the player the page can no
// longer keep the window, so the window goes.
void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    const bool closing = state->closing == Closing::Asking;
    settle_leave(state, true);
    const PageEnd end = page_end_of(reason);
    const PageRecovery recovery =
        closing ? PageRecovery::Nothing : state->restarts.on_end(end, PageRestarts::Clock::now());
    std::fprintf(stderr, "%s\n", page_end_line(end, recovery).c_str());
    std::fflush(stderr);
    if (closing) {
        on_main_loop(state, recovery, [](WindowState* st, PageRecovery) {
            if (st->closing != Closing::Asking) return;
            st->closing = Closing::No;
            gtk_widget_destroy(st->window);
        });
        return;
    }
    if (recovery == PageRecovery::Nothing) return;
    on_main_loop(state, recovery, [](WindowState* st, PageRecovery r) {
        if (r == PageRecovery::Reload) {
            webkit_web_view_load_uri(st->view, st->start_url.c_str());
        } else {
            webkit_web_view_load_html(st->view, page_stopped_html(st->start_url).c_str(), nullptr);
        }
    });
}

// Leaving the stopped page for one of the app's own is the player trying
// again: the reloads start over.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    if (event != WEBKIT_LOAD_COMMITTED || !state->restarts.stopped()) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr && state->impl->is_local(uri)) state->restarts.try_again();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* impl = static_cast<App::Impl*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, impl->automation->name.c_str());
    webkit_application_info_set_version(info, impl->automation->major, impl->automation->minor,
                                        impl->automation->micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                         return static_cast<App::Impl*>(d)->main_view;
                     }),
                     impl);
}

void on_window_destroy(GtkWidget*, gpointer data) {
    auto* impl = static_cast<App::Impl*>(data);
    if (--impl->open_windows <= 0) gtk_main_quit();
}

gboolean run_setup(gpointer data) {
    auto* impl = static_cast<App::Impl*>(data);
    if (impl->setup) {
        Status st = impl->setup(*impl->owner);
        if (!st) {
            impl->setup_failed = true;
            impl->setup_error = st.message();
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }
    }
    if (impl->on_event) impl->on_event(RunEvent::Ready);
    return G_SOURCE_REMOVE;
}

}  // namespace

App::App() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }
App::~App() = default;

Result<std::unique_ptr<App>> App::build() {
    if (!gtk_init_check(nullptr, nullptr)) return error("cannot open the display (is DISPLAY set?)");
    return std::unique_ptr<App>(new App());
}

void App::register_scheme(std::string scheme, SchemeHandler handler) {
    auto entry = std::make_unique<SchemeEntry>();
    entry->scheme = std::move(scheme);
    entry->handler = std::move(handler);
    entry->impl = impl_.get();
    impl_->schemes.push_back(std::move(entry));
}

void App::allow_automation(AutomationInfo info) { impl_->automation = std::move(info); }

void App::set_setup(std::function<Status(App&)> setup) { impl_->setup = std::move(setup); }

Status App::create_window(const WindowOptions& options) {
    if (impl_->context == nullptr) {
        std::string data = options.data_dir.empty() ? std::string() : options.data_dir + "/webview";
        WebKitWebsiteDataManager* manager =
            data.empty() ? webkit_website_data_manager_new(nullptr)
                         : webkit_website_data_manager_new("base-data-directory", (data + "/data").c_str(),
                                                           "base-cache-directory", (data + "/cache").c_str(), nullptr);
        impl_->context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl_->context);
        for (auto& entry : impl_->schemes) {
            webkit_web_context_register_uri_scheme(impl_->context, entry->scheme.c_str(), on_scheme_request,
                                                   entry.get(), nullptr);
            webkit_security_manager_register_uri_scheme_as_secure(security, entry->scheme.c_str());
            webkit_security_manager_register_uri_scheme_as_cors_enabled(security, entry->scheme.c_str());
        }
        if (impl_->automation) {
            webkit_web_context_set_automation_allowed(impl_->context, TRUE);
            g_signal_connect(impl_->context, "automation-started", G_CALLBACK(on_automation_started), impl_.get());
        }
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) return error("the window could not be created");
    gtk_widget_set_name(window, options.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    if (options.min_width > 0 || options.min_height > 0) {
        GdkGeometry hints{};
        hints.min_width = options.min_width;
        hints.min_height = options.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
        // The pixbuf reads the caller's pixels only while it is set as the icon.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(options.icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     static_cast<int>(options.icon->width),
                                                     static_cast<int>(options.icon->height),
                                                     static_cast<int>(options.icon->width * 4), nullptr, nullptr);
        GdkPixbuf* copy = gdk_pixbuf_copy(pixbuf);
        gtk_window_set_icon(GTK_WINDOW(window), copy);
        g_object_unref(copy);
        g_object_unref(pixbuf);
    }
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl_->context,
                                              "is-controlled-by-automation", impl_->automation ? TRUE : FALSE,
                                              nullptr));
    if (impl_->main_view == nullptr) impl_->main_view = WEBKIT_WEB_VIEW(view);
    if (options.composited && !options.composited()) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        keep_plain_paint_shown(view);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), impl_.get());
    keep_drag_positions(view);
    auto* state = new WindowState{impl_.get(), window, WEBKIT_WEB_VIEW(view)};
    state->start_url = options.url;
    g_object_set_data_full(G_OBJECT(window), "mw-window-state", state,
                           [](gpointer p) { delete static_cast<WindowState*>(p); });
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), state);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_gone), state);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
    // The page agreed to close (or a WebDriver session closed its view): the
    // window goes with it, in a close by the player once it is sure.
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), state);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete), state);
    gtk_container_add(GTK_CONTAINER(window), view);
    impl_->open_windows++;
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroying), state);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), impl_.get());
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url.c_str());
    gtk_widget_show_all(window);
    return ok();
}

Status App::run(std::function<void(RunEvent)> on_event) {
    impl_->on_event = std::move(on_event);
    g_idle_add(run_setup, impl_.get());
    gtk_main();
    if (impl_->setup_failed) return error(impl_->setup_error);
    if (impl_->on_event) impl_->on_event(RunEvent::Exit);
    return ok();
}

}  // namespace mw::platform
