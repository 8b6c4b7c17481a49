// A web view painted without compositing that keeps showing its page.
//
// Without compositing, the engine paints each update of the page into the
// view's own window with cairo, from the toolkit's draw. While that window
// is drawn through the toplevel's double buffer, the toolkit's copy to the
// screen flushes it. Once the window has been made a native X window of its
// own, as the engine does to take the pointer (XGrabPointer needs its X id),
// the toolkit draws straight into it and the engine's drawing is left
// pending in cairo's surface: the window stops changing on the screen,
// though the page goes on drawing, until something else flushes it (a
// resize).
//
// Offers: `keep_plain_paint_shown(view)`, which flushes the view's target
// surface after each of its draws, so that each update the engine paints
// reaches the window. It costs nothing the toolkit's double buffer did not
// already do. Tested by tests/e2e/pointer_lock_paint.cpp, which also says
// when the engine no longer needs it.
#pragma once

#include <gtk/gtk.h>

namespace mw::platform {

void keep_plain_paint_shown(GtkWidget* view);

}  // namespace mw::platform
