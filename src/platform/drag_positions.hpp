// Drags within the web view that come to rest where the pointer did.
//
// On X11 the toolkit sends a drag's next position to its target only once
// the target has answered the last one, and drops the pointer's moves made
// while it waits; it does not send them once the answer comes. The web view
// answers each position only after the page has handled it, so on a busy
// page a drag could stop short of where the player let go, and drop there
// or, short of a target, not at all.
//
// Offers: `keep_drag_positions(view)`, which, while a drag the view began is
// over the view's window, gives the toolkit's drag the pointer's place every
// 50 ms, as a move of the pointer. The toolkit drops it, as it drops any
// move, while it still waits for an answer, so the page is never asked
// faster than it answers; at rest it hears the drag again now and then, as
// a page should (the toolkit alone says nothing until the pointer moves,
// even to a drag that began once the pointer had stopped).
// Leaves out: drags from or over other windows, and Wayland, where the
// compositor sends the positions.
#pragma once

#include <gtk/gtk.h>

namespace mw::platform {

void keep_drag_positions(GtkWidget* view);

}  // namespace mw::platform
