// A click of the first button near a widget's corner, as the window system
// would deliver it: the engine lets a page ask the player anything only once
// the player has touched it.
#pragma once

#include <gtk/gtk.h>

inline void click(GtkWidget* view) {
    GdkWindow* window = gtk_widget_get_window(view);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = 10;
        event->button.y = 10;
        event->button.button = 1;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}
