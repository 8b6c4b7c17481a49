// WebKitGTK's webkit_web_view_try_close, bare (no host code): a page that
// would keep the player is busy when the window is closed, and the engine
// emits "close" without asking it, 50 ms on (WebPageProxy's try-close
// timeout). The host works around it (src/platform/webview.cpp,
// on_view_close); once this test fails because the page got to ask, the
// engine is mended and the workaround can go.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include "gtk_click.hpp"

namespace {

constexpr const char* PAGE = R"(<!doctype html><title>new</title>
<script>
addEventListener('mousedown', () => { document.title = 'touched'; });
addEventListener('beforeunload', (event) => {
  event.preventDefault();
  event.returnValue = '';
});
</script>)";

struct Scene {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    int step = 0;
    bool asked = false;   // the page's beforeunload reached the host side
    bool closed = false;  // the engine emitted "close"
    bool timed_out = false;
    gint64 deadline = 0;
};

std::string title_of(WebKitWebView* view) {
    const char* t = webkit_web_view_get_title(view);
    return t != nullptr ? t : "";
}

gboolean tick(gpointer data) {
    auto* s = static_cast<Scene*>(data);
    if (g_get_monotonic_time() > s->deadline) {
        s->timed_out = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    switch (s->step) {
        case 0:
            if (webkit_web_view_is_loading(s->view) || title_of(s->view) != "new") break;
            click(GTK_WIDGET(s->view));
            s->step = 1;
            break;
        case 1:
            if (title_of(s->view) != "touched") break;
            // The script goes first: the page takes the close only after
            // 400 ms of work.
            webkit_web_view_evaluate_javascript(s->view, "for (const t = performance.now(); performance.now() - t < 400;);",
                                                -1, nullptr, nullptr, nullptr, nullptr, nullptr);
            webkit_web_view_try_close(s->view);
            s->step = 2;
            break;
        case 2:
            if (s->closed || s->asked) {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }
            break;
    }
    return G_SOURCE_CONTINUE;
}

// Closes a touched, busy page through the engine alone: whether "close"
// came without the page asking, and whether it asked.
Scene close_busy_page() {
    Scene scene;
    scene.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(scene.window), 400, 300);
    scene.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(scene.window), GTK_WIDGET(scene.view));
    g_signal_connect(scene.view, "script-dialog",
                     G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) -> gboolean {
                         auto* s = static_cast<Scene*>(data);
                         if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
                             s->asked = true;
                             webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
                         }
                         return TRUE;
                     }),
                     &scene);
    g_signal_connect(scene.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         auto* s = static_cast<Scene*>(data);
                         if (!s->asked) s->closed = true;
                     }),
                     &scene);
    webkit_web_view_load_html(scene.view, PAGE, "about:blank");
    gtk_widget_show_all(scene.window);
    scene.deadline = g_get_monotonic_time() + 60 * G_TIME_SPAN_SECOND;
    g_timeout_add(20, tick, &scene);
    gtk_main();
    gtk_widget_destroy(scene.window);
    return scene;
}

// Not compared with an idle page here: on a loaded machine an idle page may
// miss the 50 ms as well, which is the fault itself.
TEST(WebKitTryClose, ABusyPageIsClosedWithoutBeingAsked) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display: run under tests/e2e/with-xvfb.sh";
    Scene busy = close_busy_page();
    ASSERT_FALSE(busy.timed_out) << "step " << busy.step << " not done in time";
    EXPECT_TRUE(busy.closed) << "the engine waited for the page: drop the host's wait (on_view_close)";
    EXPECT_FALSE(busy.asked);
}

}  // namespace
