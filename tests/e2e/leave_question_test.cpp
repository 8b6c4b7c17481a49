// The question the host asks when a page would keep the player (its
// beforeunload), in real windows on a virtual display (run under tests/e2e/with-xvfb.sh):
// closing a window asks "Leave the arena?", also while its page is busy;
// "Stay" and Escape keep the window and its page, "Leave" closes it; a second close meanwhile brings up no
// second question; a window destroyed while its question is up takes the
// question with it; a page whose process ends while it asks lets its window go.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/webview.hpp"
#include "gtk_click.hpp"

namespace {

using mw::platform::App;

// Notes in its title how often it was asked to let go and whether a
// click reached it: the engine asks only once the player has touched the page.
constexpr const char* PAGE = R"(<!doctype html><title>new</title><input autofocus>
<script>
let asked = 0;
addEventListener('mousedown', () => { if (!asked) document.title = 'touched'; });
addEventListener('beforeunload', (event) => {
  asked += 1;
  document.title = 'asked ' + asked;
  event.preventDefault();
  event.returnValue = '';
});
</script>)";

constexpr const char* QUESTION = "Leave the arena?";

GtkWindow* toplevel_named(const char* name) {
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l != nullptr; l = l->next) {
        if (std::strcmp(gtk_widget_get_name(GTK_WIDGET(l->data)), name) == 0) found = GTK_WINDOW(l->data);
    }
    g_list_free(all);
    return found;
}

// The questions up over `parent`, or over any window when it is null.
std::vector<GtkWindow*> questions_over(GtkWindow* parent) {
    std::vector<GtkWindow*> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l != nullptr; l = l->next) {
        auto* w = GTK_WINDOW(l->data);
        const char* title = gtk_window_get_title(w);
        if (title != nullptr && std::strcmp(title, QUESTION) == 0 && gtk_widget_get_visible(GTK_WIDGET(w)) &&
            (parent == nullptr || gtk_window_get_transient_for(w) == parent)) {
            found.push_back(w);
        }
    }
    g_list_free(all);
    return found;
}

std::string button_label(GtkDialog* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
    return button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

WebKitWebView* view_of(GtkWindow* window) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))); }
std::string title_of(GtkWindow* window) {
    const char* t = webkit_web_view_get_title(view_of(window));
    return t != nullptr ? t : "";
}

// The scene, walked one step per tick of the loop; each step waits for what
// the previous one started.
struct Scene {
    GtkWindow* kept = nullptr;    // closed with Stay, Escape, then Leave
    GtkWindow* doomed = nullptr;  // destroyed while its question is up
    bool kept_gone = false;
    bool doomed_gone = false;
    int step = 0;
    bool page_answered = false;  // a script round trip since the last answer
    std::vector<std::string> failures;
    gint64 deadline = 0;

    void fail(std::string what) {
        failures.push_back(std::move(what));
        gtk_main_quit();
    }
    // Waits for the page to answer a script after the question was answered:
    // the page's reply to the close comes first, so a window still there
    // then stays.
    void ask_page(GtkWindow* window) {
        page_answered = false;
        webkit_web_view_evaluate_javascript(
            view_of(window), "1", -1, nullptr, nullptr, nullptr,
            +[](GObject*, GAsyncResult*, gpointer self) { static_cast<Scene*>(self)->page_answered = true; }, this);
    }
};

// Closes the window while its page is busy for a while longer than WebKit's
// 50 ms wait for a page to begin answering a close (the script is sent
// first, so the page takes the close only after it): the question must
// still come, as it does on a loaded machine.
void close_while_busy(GtkWindow* window) {
    webkit_web_view_evaluate_javascript(view_of(window), "for (const t = performance.now(); performance.now() - t < 400;);",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    gtk_window_close(window);
}

bool loaded(GtkWindow* window) {
    WebKitWebView* view = view_of(window);
    return !webkit_web_view_is_loading(view) && title_of(window) == "new";
}

gboolean tick(gpointer data) {
    auto* s = static_cast<Scene*>(data);
    if (!s->failures.empty()) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() > s->deadline) {
        auto title = [](GtkWindow* w, bool gone) { return gone ? std::string("(closed)") : title_of(w); };
        s->fail("step " + std::to_string(s->step) + " not done in time; titles: " + title(s->kept, s->kept_gone) + ", " +
                title(s->doomed, s->doomed_gone));
        return G_SOURCE_REMOVE;
    }
    auto questions = [&](GtkWindow* w) { return w == s->kept && s->kept_gone ? std::vector<GtkWindow*>{} : questions_over(w); };
    switch (s->step) {
        case 0:
            if (!loaded(s->kept) || !loaded(s->doomed)) break;
            for (GtkWindow* w : {s->kept, s->doomed}) click(GTK_WIDGET(view_of(w)));
            s->step = 1;
            break;
        case 1:
            if (title_of(s->kept) != "touched" || title_of(s->doomed) != "touched") break;
            close_while_busy(s->kept);
            s->step = 2;
            break;
        case 2: {
            if (s->kept_gone) return s->fail("the window went without the question"), G_SOURCE_REMOVE;
            auto q = questions(s->kept);
            if (q.empty()) break;
            auto* dialog = GTK_DIALOG(q[0]);
            if (!gtk_window_get_modal(q[0])) return s->fail("the question is not modal"), G_SOURCE_REMOVE;
            if (button_label(dialog, GTK_RESPONSE_ACCEPT) != "Leave" || button_label(dialog, GTK_RESPONSE_REJECT) != "Stay")
                return s->fail("the buttons are not Leave and Stay"), G_SOURCE_REMOVE;
            if (gtk_window_get_focus(q[0]) != gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_REJECT))
                return s->fail("Stay is not the button in focus"), G_SOURCE_REMOVE;
            // The player closes again while the question is up.
            gtk_window_close(s->kept);
            s->step = 3;
            break;
        }
        case 3: {
            auto q = questions(s->kept);
            if (q.size() != 1) return s->fail("a second close made " + std::to_string(q.size()) + " questions"), G_SOURCE_REMOVE;
            if (s->kept_gone) return s->fail("a second close took the window down"), G_SOURCE_REMOVE;
            gtk_dialog_response(GTK_DIALOG(q[0]), GTK_RESPONSE_REJECT);  // Stay
            s->ask_page(s->kept);
            s->step = 4;
            break;
        }
        case 4:
            if (!s->page_answered) break;
            if (s->kept_gone) return s->fail("Stay closed the window"), G_SOURCE_REMOVE;
            if (!questions(s->kept).empty()) return s->fail("the question stayed up after Stay"), G_SOURCE_REMOVE;
            // The page waited for the answer; its title tells of the question
            // a little later.
            if (title_of(s->kept) != "asked 1") break;
            gtk_window_close(s->kept);
            s->step = 5;
            break;
        case 5: {
            auto q = questions(s->kept);
            if (q.empty()) break;
            g_signal_emit_by_name(q[0], "close");  // what Escape does on a dialog
            s->ask_page(s->kept);
            s->step = 6;
            break;
        }
        case 6:
            if (!s->page_answered) break;
            if (s->kept_gone) return s->fail("Escape closed the window"), G_SOURCE_REMOVE;
            if (!questions(s->kept).empty()) return s->fail("the question stayed up after Escape"), G_SOURCE_REMOVE;
            if (title_of(s->kept) != "asked 2") break;
            gtk_window_close(s->doomed);
            s->step = 7;
            break;
        case 7:
            if (questions(s->doomed).empty()) break;
            gtk_widget_destroy(GTK_WIDGET(s->doomed));
            if (!s->doomed_gone) return s->fail("the window outlived its destruction"), G_SOURCE_REMOVE;
            if (!questions_over(nullptr).empty()) return s->fail("the question outlived its window"), G_SOURCE_REMOVE;
            close_while_busy(s->kept);
            s->step = 8;
            break;
        case 8: {
            if (s->kept_gone) return s->fail("the last close went without the question"), G_SOURCE_REMOVE;
            auto q = questions(s->kept);
            if (q.empty()) break;
            gtk_dialog_response(GTK_DIALOG(q[0]), GTK_RESPONSE_ACCEPT);  // Leave
            s->step = 9;
            break;
        }
        case 9:
            // The window goes once the page lets it; the last window ends the loop.
            break;
    }
    return G_SOURCE_CONTINUE;
}

// The app serving PAGE on its test scheme, or null without a display.
std::unique_ptr<App> app_with_page() {
    auto built = App::build();
    if (!built) return nullptr;
    std::unique_ptr<App> app = std::move(*built);
    app->register_scheme("mwtest", [](mw::platform::SchemeRequest, mw::platform::SchemeResponder respond) {
        respond({200, {{"Content-Type", "text/html; charset=utf-8"}}, PAGE});
    });
    return app;
}

mw::Status open_page_window(App& a, const char* label) {
    mw::platform::WindowOptions options;
    options.label = label;
    options.title = "Menhirwarden";
    options.url = "mwtest://localhost/";
    options.composited = [] { return false; };
    return a.create_window(options);
}

TEST(LeaveQuestion, StayEscapeAndLeaveInRealWindows) {
    std::unique_ptr<App> app = app_with_page();
    ASSERT_TRUE(app) << "needs a display: run under tests/e2e/with-xvfb.sh";
    Scene scene;
    app->set_setup([&](App& a) -> mw::Status {
        for (const char* label : {"kept", "doomed"}) {
            if (auto st = open_page_window(a, label); !st) return st;
        }
        scene.kept = toplevel_named("kept");
        scene.doomed = toplevel_named("doomed");
        g_signal_connect(scene.kept, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer f) { *static_cast<bool*>(f) = true; }), &scene.kept_gone);
        g_signal_connect(scene.doomed, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer f) { *static_cast<bool*>(f) = true; }), &scene.doomed_gone);
        scene.deadline = g_get_monotonic_time() + 60 * G_TIME_SPAN_SECOND;
        g_timeout_add(20, tick, &scene);
        return mw::ok();
    });
    ASSERT_TRUE(app->run([](mw::platform::RunEvent) {}));
    // Otherwise the tick outlives the loop and runs on in the next test's
    // loop, with this scene gone.
    g_source_remove_by_user_data(&scene);
    EXPECT_EQ(scene.failures, std::vector<std::string>{});
    EXPECT_EQ(scene.step, 9);
    EXPECT_TRUE(scene.kept_gone);
    EXPECT_TRUE(scene.doomed_gone);
}

// One window closed by the player while its page asks, whose process then
// ends: nothing is left to keep the window.
struct EndedScene {
    GtkWindow* window = nullptr;
    bool gone = false;
    int step = 0;
    std::vector<std::string> failures;
    gint64 deadline = 0;

    void fail(std::string what) {
        failures.push_back(std::move(what));
        gtk_main_quit();
    }
};

gboolean ended_tick(gpointer data) {
    auto* s = static_cast<EndedScene*>(data);
    if (!s->failures.empty() || s->gone) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() > s->deadline) {
        s->fail("step " + std::to_string(s->step) + " not done in time; the page: " + title_of(s->window) +
                (questions_over(nullptr).empty() ? "" : ", its question up"));
        return G_SOURCE_REMOVE;
    }
    switch (s->step) {
        case 0:
            if (!loaded(s->window)) break;
            click(GTK_WIDGET(view_of(s->window)));
            s->step = 1;
            break;
        case 1:
            if (title_of(s->window) != "touched") break;
            gtk_window_close(s->window);
            s->step = 2;
            break;
        case 2:
            if (questions_over(s->window).empty()) break;
            webkit_web_view_terminate_web_process(view_of(s->window));
            s->step = 3;
            break;
        case 3:
            // The window goes, taking its question; the last window ends the loop.
            break;
    }
    return G_SOURCE_CONTINUE;
}

TEST(LeaveQuestion, APageEndedWhileItAsksLetsItsWindowGo) {
    std::unique_ptr<App> app = app_with_page();
    ASSERT_TRUE(app) << "needs a display: run under tests/e2e/with-xvfb.sh";
    EndedScene scene;
    app->set_setup([&](App& a) -> mw::Status {
        if (auto st = open_page_window(a, "ended"); !st) return st;
        scene.window = toplevel_named("ended");
        g_signal_connect(scene.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer f) { *static_cast<bool*>(f) = true; }), &scene.gone);
        scene.deadline = g_get_monotonic_time() + 60 * G_TIME_SPAN_SECOND;
        g_timeout_add(20, ended_tick, &scene);
        return mw::ok();
    });
    ASSERT_TRUE(app->run([](mw::platform::RunEvent) {}));
    g_source_remove_by_user_data(&scene);
    EXPECT_EQ(scene.failures, std::vector<std::string>{});
    EXPECT_EQ(scene.step, 3);
    EXPECT_TRUE(scene.gone);
    EXPECT_TRUE(questions_over(nullptr).empty()) << "the question outlived its window";
}

}  // namespace
