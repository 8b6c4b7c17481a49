// What draws the GL that the web view is given on this machine.
//
// Offers: the renderer string (GL_RENDERER) of an OpenGL ES context made
// through EGL the way the web engine makes its own: on the surfaceless
// platform first (Mesa's, which takes the first render device, or its
// software rasteriser when there is none), then on the X11 platform, then on
// the default display. Each display is opened on a connection of its own (not
// the toolkit's), so this may run on any thread; the displays stay open, as
// the web engine may share them.
// Leaves out: Vulkan and GLX, which the web engine does not draw with, and
// which GPU a compositor or the window system uses.
#pragma once

#include <string>

#include "../result.hpp"

namespace mw::platform {

// The renderer string, or why no context could be made.
Result<std::string> gl_renderer_name();

}  // namespace mw::platform
