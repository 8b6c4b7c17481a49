// Whether the machine has a graphics chip the web view can draw with.
//
// Offers: the answer from the kernel's render nodes (/dev/dri/renderD*) and
// the Mesa override that forces software rendering. Without a render node
// Mesa draws OpenGL on the processor (llvmpipe), and a web view that
// composites its page through OpenGL then spends more time compositing each
// frame than drawing it.
// Leaves out: asking the OpenGL driver itself (a context costs a driver load
// at start-up), and chips that are present but unusable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mw::platform {

// Pure form for tests: the names in the render-node folder and the value of
// LIBGL_ALWAYS_SOFTWARE (absent = unset). A name "renderD<digits>" is a
// render node; the override counts when set to anything but "" or "0".
bool hardware_graphics_from(const std::vector<std::string>& dri_names, const std::optional<std::string>& always_software);

// The same from /dev/dri and the environment; a folder that cannot be read
// has no render node.
bool hardware_graphics(const std::filesystem::path& dri = "/dev/dri");

}  // namespace mw::platform
