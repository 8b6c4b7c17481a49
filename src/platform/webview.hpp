// Window, event loop and web view with a custom URI scheme (GTK 3 + WebKitGTK 4.1).
//
// Offers: building the application (fails without a display), one handler per
// custom scheme whose requests are copied to plain data on the main thread and
// answered later from any thread, a setup hook that runs once when the event
// loop is ready, windows showing a page of the local origin, run events
// (ready, exit), and, when asked for, control of the one view by a WebDriver
// session. Script dialogs (alert, confirm, prompt) never open a native
// window: they are logged and declined. Closing a window first asks its page
// (beforeunload); when the page wants to keep the player, the host asks
// "Leave the arena?" in a small window of its own, except under automation,
// where leaving is allowed and logged. When the page's process dies, the
// host logs why and loads the window's first page again, or shows a stopped
// page of its own when that keeps happening (page_restarts.hpp).
// Leaves out: a native command channel for the page (the page has none), tray
// icons, menus, and several web contexts.
//
// Notes on the engine: request bodies are read on the main thread; a body that
// holds a Blob or File crashes the engine there, so the front end never sends
// such bodies to the local origin. A 3xx answer of a scheme handler is not
// followed by the engine; the layer follows it for the main frame itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../result.hpp"
#include "icon.hpp"
#include "page_restarts.hpp"

namespace mw::platform {

using RawHeaders = std::vector<std::pair<std::string, std::string>>;

// A scheme request as the web view made it: header names as received, values
// as raw bytes.
struct SchemeRequest {
    std::string method;
    std::string uri;
    RawHeaders headers;
    std::string body;
};

struct SchemeAnswer {
    std::uint16_t status = 200;
    RawHeaders headers;
    std::string body;
};

// One-shot: completes the web view's request. May be called from any thread;
// the request is finished on the main thread.
using SchemeResponder = std::function<void(SchemeAnswer)>;
// Called on the main thread for every request of the scheme; must return at once.
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

enum class RunEvent { Ready, Exit };

struct WindowOptions {
    std::string label;
    std::string url;    // an address of the registered scheme, e.g. mwapp://localhost/
    std::string title;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    std::string data_dir;  // where the web view keeps its own data and caches
    std::optional<RgbaImage> icon;
    // Whether to composite the page through GL; none: it is. Off, the engine
    // paints the page on the processor: the cheaper way where GL itself runs
    // on the processor. Asked once the engine has made the view, just before
    // the page loads, so that a slow answer overlaps the engine's own start.
    std::function<bool()> composited;
};

// What a WebDriver session is told about the program it drives.
struct AutomationInfo {
    std::string name;
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t micro = 0;
};

// Whether the main view may go to `uri`: only addresses of the registered
// schemes and the blank page. Everything else is cancelled.
bool main_view_may_open(std::string_view uri, const std::vector<std::string>& schemes);

enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };
enum class ScriptDialogStep {
    Decline,    // logged; alert dismissed, confirm false, prompt null
    Allow,      // logged; the page is left
    AskPlayer,  // the player chooses between leaving and staying
};

// What the host does with a script dialog of the page. `question_open`: the
// player is already being asked whether to leave; one question at a time,
// so a second request to leave meanwhile keeps the page.
ScriptDialogStep script_dialog_step(ScriptDialogKind kind, bool automation, bool question_open);

// The end of a leave question whose window was destroyed under it: the
// window and its page go whatever the player would have said, so the page
// is told it is left. Not a GtkResponseType (those are negative or the
// buttons' own).
constexpr int QUESTION_WINDOW_GONE = 1000;

// Whether the answer of the leave question (a GtkResponseType, or
// QUESTION_WINDOW_GONE) leaves the page: the "Leave" button and the window's
// destruction do; "Stay", Escape and closing the question keep it.
bool leave_chosen(int response);

// Why the page's process ended, from the engine's reason for it (a
// WebKitWebProcessTerminationReason); a reason it may add later counts as a crash.
PageEnd page_end_of(int reason);

class App {
public:
    // Connects to the window system. Fails when there is no display.
    static Result<std::unique_ptr<App>> build();
    ~App();

    // Registers a secure, CORS-enabled scheme; call before run().
    void register_scheme(std::string scheme, SchemeHandler handler);
    // The hook that runs once on the main thread when the loop is ready,
    // before the ready event reaches the run-event callback.
    void set_setup(std::function<Status(App&)> setup);
    // Lets one WebDriver session drive the app's own view; call before the
    // window exists. The engine hands a session only views built for it, so
    // the view is then built that way, and the session's request for a new
    // view is answered with it (no second window).
    void allow_automation(AutomationInfo info);
    // Creates a window showing `url`; only from the main thread.
    Status create_window(const WindowOptions& options);
    // Runs the event loop until the last window closes. Gives the setup hook's
    // error if it failed (the loop then stops at once).
    Status run(std::function<void(RunEvent)> on_event);

    struct Impl;

private:
    App();
    std::unique_ptr<Impl> impl_;
};

}  // namespace mw::platform
