#include "drag_positions.hpp"

#include <gdk/gdkx.h>

namespace mw::platform {

namespace {

// How often the pointer's place is sent again while a drag lasts.
constexpr guint SEND_MS = 50;

struct DragWatch {
    GtkWidget* view = nullptr;
    GdkDragContext* source = nullptr;  // the drag the view began, while it lasts
    guint timer = 0;
};

gboolean send_pointer_place(gpointer data) {
    auto* w = static_cast<DragWatch*>(data);
    GdkDevice* pointer = gdk_drag_context_get_device(w->source);
    GdkWindow* view = gtk_widget_get_window(w->view);
    GdkWindow* own = gtk_widget_get_window(gtk_widget_get_toplevel(w->view));
    if (pointer == nullptr || view == nullptr || own == nullptr) return G_SOURCE_CONTINUE;
    // Only while the pointer is over the view's own window: a drag elsewhere
    // is the toolkit's and the other window's.
    int x = 0;
    int y = 0;
    GdkModifierType state = static_cast<GdkModifierType>(0);
    gdk_window_get_device_position(own, pointer, &x, &y, &state);
    if (x < 0 || y < 0 || x >= gdk_window_get_width(own) || y >= gdk_window_get_height(own)) return G_SOURCE_CONTINUE;
    // The pointer's place as a move of its own, which the toolkit's drag
    // takes as it takes the pointer's moves: it finds the window under it
    // and the drag's actions from the keys held now.
    int root_x = 0;
    int root_y = 0;
    gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
    GdkEvent* move = gdk_event_new(GDK_MOTION_NOTIFY);
    move->motion.window = GDK_WINDOW(g_object_ref(view));
    move->motion.send_event = TRUE;
    move->motion.time = GDK_CURRENT_TIME;
    move->motion.x_root = root_x;
    move->motion.y_root = root_y;
    move->motion.state = state;
    gdk_event_set_device(move, pointer);
    gdk_event_put(move);
    gdk_event_free(move);
    // Moves wait in the queue for the window's next frame, which a page at
    // rest may not ask for.
    gdk_frame_clock_request_phase(gdk_window_get_frame_clock(view), GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    return G_SOURCE_CONTINUE;
}

void stop_watching(DragWatch* w) {
    if (w->timer != 0) g_source_remove(w->timer);
    w->timer = 0;
    if (w->source != nullptr) g_object_unref(w->source);
    w->source = nullptr;
}

void on_drag_begin(GtkWidget*, GdkDragContext* context, gpointer data) {
    auto* w = static_cast<DragWatch*>(data);
    stop_watching(w);
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(w->view))) return;
    w->source = GDK_DRAG_CONTEXT(g_object_ref(context));
    w->timer = g_timeout_add(SEND_MS, send_pointer_place, w);
}

void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer data) {
    auto* w = static_cast<DragWatch*>(data);
    if (context == w->source) stop_watching(w);
}

}  // namespace

void keep_drag_positions(GtkWidget* view) {
    auto* w = new DragWatch{view};
    g_object_set_data_full(G_OBJECT(view), "mw-drag-watch", w, [](gpointer p) {
        auto* watch = static_cast<DragWatch*>(p);
        stop_watching(watch);
        delete watch;
    });
    g_signal_connect(view, "drag-begin", G_CALLBACK(on_drag_begin), w);
    g_signal_connect(view, "drag-end", G_CALLBACK(on_drag_end), w);
}

}  // namespace mw::platform
