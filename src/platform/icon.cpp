/*
 * Turns PNG bytes held in memory into a tightly packed RGBA buffer. The bytes go through a
 * gdk-pixbuf loader, the result gains an alpha channel where it has none, and its rows are copied
 * out. The returned image owns its pixels, so it outlives the GLib objects, which are released on
 * every path.
 */
#include "icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <memory>
#include <string>

namespace mw::platform {
namespace {

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Frees err, so the caller must not touch it afterwards.
std::string take_message(GError* err, const char* fallback) {
    std::string m = err && err->message ? err->message : fallback;
    if (err) g_error_free(err);
    return m;
}

}  // namespace

Result<RgbaImage> decode_png_icon(std::string_view png) {
    GError* err = nullptr;
    GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &err));
    if (!loader) return error("cannot decode the icon: " + take_message(err, "no PNG loader"));
    if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), &err)) {
        // A loader must be closed before its last reference goes. Null is passed because err
        // already holds the write's failure, and GLib errors must not be overwritten.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
        return error("cannot decode the icon: " + take_message(err, "bad PNG data"));
    }
    // Closing marks the end of the data, so a truncated PNG can still fail here after a successful
    // write.
    if (!gdk_pixbuf_loader_close(loader.get(), &err)) {
        return error("cannot decode the icon: " + take_message(err, "incomplete PNG data"));
    }
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (!decoded) return error("cannot decode the icon: no image");

    // Straight RGBA, 8 bits a sample; an image without alpha becomes opaque.
    GPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8 || gdk_pixbuf_get_n_channels(rgba.get()) != 4) {
        return error("cannot decode the icon: unsupported pixel format");
    }
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(row_bytes * image.height);
    // Rows in the pixbuf may end in padding, so stride can exceed row_bytes and one single copy
    // would skew the picture. At width 3, row 2 lands at byte 24.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(image.rgba.data() + y * row_bytes, pixels + static_cast<std::size_t>(y) * stride, row_bytes);
    }
    return image;
}

}  // namespace mw::platform
