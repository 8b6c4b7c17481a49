#include "plain_paint.hpp"

namespace mw::platform {

namespace {

gboolean flush_after_draw(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_surface_flush(cairo_get_target(cr));
    return FALSE;
}

}  // namespace

void keep_plain_paint_shown(GtkWidget* view) {
    // After the view's own draw, which paints the page's last update.
    g_signal_connect_after(view, "draw", G_CALLBACK(flush_after_draw), nullptr);
}

}  // namespace mw::platform
