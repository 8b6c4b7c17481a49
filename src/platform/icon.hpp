// Decoding the application's PNG icon for the window (gdk-pixbuf).
//
// Offers: one PNG image decoded to straight RGBA, rows top first; an image
// without alpha comes out opaque.
// Leaves out: icon groups of several sizes and executable icon resources
// (Linux executables carry none; the icon is embedded as PNG bytes).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "../result.hpp"

namespace mw::platform {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

Result<RgbaImage> decode_png_icon(std::string_view png);

}  // namespace mw::platform
