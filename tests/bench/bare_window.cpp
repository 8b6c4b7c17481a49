// The yardstick of startup.bench.mjs: a bare WebKitGTK window of the app's
// size showing one page, with its web data in the given folder, and nothing
// else (no scheme handler, no host, no script of its own). With "software" it
// paints without compositing, as the app does on a software GL.
//
//   bare_window URL DATA_DIR [software]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "software")) {
        g_printerr("usage: bare_window URL DATA_DIR [software]\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    const std::string data = argv[2];
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", (data + "/data").c_str(), "base-cache-directory", (data + "/cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (argc == 4) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
