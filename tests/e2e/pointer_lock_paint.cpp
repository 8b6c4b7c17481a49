// A WebKitGTK view painted without compositing
// (WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER), as the app paints its page on a
// software GL, must go on showing the page once the page has taken the
// pointer (requestPointerLock after a real click), and after it let it go.
// The engine alone does not: taking the pointer makes the view's window a
// native X window, into which the toolkit then draws directly, and the
// engine's paint stays pending in cairo's surface; the host flushes it after
// each draw (src/platform/plain_paint.hpp). Seen with Debian's WebKitGTK 4.1
// (2.50) on Mesa's llvmpipe.
//
// Run under tests/e2e/with-xvfb.sh. For each way of painting, a bare window animates a
// canvas (a new colour every frame, with putImageData), and the picture is
// read from the X server while the page counts its frames: with the pointer
// free, after a click through the X server has taken it, and after Escape has
// let it go. It fails when the page does not draw or take the pointer, or when
// the composited window or the one painted as the app paints it stops showing
// new frames; of the engine's own painting without compositing it only
// reports what it saw, so that the day the engine mends the fault this says
// the flush can go.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/plain_paint.hpp"

namespace {

// The title says whether the pointer is taken and how many frames were drawn.
constexpr const char* PAGE = R"(<!doctype html>
<style>html, body { margin: 0; overflow: hidden; background: #000; } canvas { display: block; }</style>
<canvas></canvas>
<script>
const canvas = document.querySelector('canvas');
canvas.width = innerWidth;
canvas.height = innerHeight;
const g = canvas.getContext('2d');
const image = g.createImageData(canvas.width, canvas.height);
const pixels = new Uint32Array(image.data.buffer);
let frames = 0;
const tell = () => { document.title = (document.pointerLockElement ? 'locked ' : 'free ') + frames; };
addEventListener('mousedown', () => canvas.requestPointerLock());
addEventListener('keydown', (e) => { if (e.key === 'Escape') document.exitPointerLock(); });
document.addEventListener('pointerlockchange', tell);
function draw() {
  frames += 1;
  // Opaque, and a colour no two frames in a row share.
  pixels.fill(0xff000000 | ((frames * 0x3b) & 0xff) << 16 | ((frames * 0x95) & 0xff) << 8 | ((frames * 0xd1) & 0xff));
  g.putImageData(image, 0, 0);
  tell();
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script>)";

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 700;
constexpr gint64 WAIT = 60 * G_TIME_SPAN_SECOND;  // generous: software drawing on a loaded machine

struct Window {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;

    std::string title() const {
        const char* t = webkit_web_view_get_title(view);
        return t != nullptr ? t : "";
    }
    long frames() const {
        const std::string t = title();
        const auto space = t.find(' ');
        return space == std::string::npos ? -1 : std::atol(t.c_str() + space + 1);
    }
    bool locked() const { return title().rfind("locked ", 0) == 0; }
};

// Runs the loop until `done` holds; false when the wait ran out.
bool spin_until(const std::function<bool()>& done) {
    const gint64 deadline = g_get_monotonic_time() + WAIT;
    const guint wake = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool reached = done();
    while (!reached && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        reached = done();
    }
    g_source_remove(wake);
    return reached;
}

Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The view's centre on the screen.
void centre(const Window& w, int& x, int& y) {
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w.view)), &x, &y);
    x += gtk_widget_get_allocated_width(GTK_WIDGET(w.view)) / 2;
    y += gtk_widget_get_allocated_height(GTK_WIDGET(w.view)) / 2;
}

// A square of the screen around the view's centre, as the X server holds it.
std::vector<unsigned long> grab(const Window& w) {
    int x = 0, y = 0;
    centre(w, x, y);
    constexpr int SIDE = 32;
    std::vector<unsigned long> out;
    XImage* image = XGetImage(x_display(), DefaultRootWindow(x_display()), x - SIDE / 2, y - SIDE / 2, SIDE, SIDE,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) out.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
}

// How many of `rounds` reads of the screen, each after the page drew a few
// more frames, showed a picture other than the read before; -1 when the page
// stopped drawing.
int changes(const Window& w, int rounds) {
    std::vector<unsigned long> last = grab(w);
    int changed = 0;
    for (int i = 0; i < rounds; ++i) {
        const long from = w.frames();
        if (!spin_until([&] { return w.frames() >= from + 4; })) return -1;
        std::vector<unsigned long> now = grab(w);
        if (now != last) ++changed;
        last = std::move(now);
    }
    return changed;
}

void click_centre(const Window& w) {
    int x = 0, y = 0;
    centre(w, x, y);
    Display* d = x_display();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void press_escape() {
    Display* d = x_display();
    const KeyCode key = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
}

struct Seen {
    int free = 0, locked = 0, released = 0;
    std::string fault;  // why the run itself went wrong
};

constexpr int ROUNDS = 5;

enum class Painting { Composited, Plain, PlainFlushed };

Seen watch(Painting painting) {
    Seen seen;
    Window w;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(w.window), WIDTH, HEIGHT);
    gtk_window_move(GTK_WINDOW(w.window), 0, 0);
    w.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // Composited is the engine's default, as the app leaves it on a GL of
    // its own; on a software GL it paints without, and flushes.
    if (painting != Painting::Composited) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(w.view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (painting == Painting::PlainFlushed) mw::platform::keep_plain_paint_shown(GTK_WIDGET(w.view));
    gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
    webkit_web_view_load_html(w.view, PAGE, "http://localhost/");
    gtk_widget_show_all(w.window);

    if (!spin_until([&] { return w.frames() >= 10; })) {
        seen.fault = "the page did not draw (title \"" + w.title() + "\")";
    } else if ((seen.free = changes(w, ROUNDS)) < 0) {
        seen.fault = "the page stopped drawing with the pointer free";
    } else {
        click_centre(w);
        if (!spin_until([&] { return w.locked(); })) {
            seen.fault = "the click did not take the pointer (title \"" + w.title() + "\")";
        } else if ((seen.locked = changes(w, ROUNDS)) < 0) {
            seen.fault = "the page stopped drawing with the pointer taken";
        } else {
            press_escape();
            if (!spin_until([&] { return !w.locked(); })) {
                seen.fault = "Escape did not let the pointer go";
            } else if ((seen.released = changes(w, ROUNDS)) < 0) {
                seen.fault = "the page stopped drawing after the pointer was let go";
            }
        }
    }
    gtk_widget_destroy(w.window);
    return seen;
}

void report(const char* how, const Seen& s) {
    std::printf("%s: the screen changed in %d of %d reads with the pointer free, %d of %d with it taken, %d of %d after it was let go\n",
                how, s.free, ROUNDS, s.locked, ROUNDS, s.released, ROUNDS);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "needs a display: run under tests/e2e/with-xvfb.sh\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_display(), &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTEST: no input to give\n");
        return 2;
    }
    std::printf("WebKitGTK %u.%u.%u\n", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
    const Seen composited = watch(Painting::Composited);
    const Seen flushed = watch(Painting::PlainFlushed);
    const Seen plain = watch(Painting::Plain);
    int status = 0;
    for (const auto& [how, seen] : {std::pair{"composited", &composited},
                                    std::pair{"without compositing, flushed as the app does", &flushed},
                                    std::pair{"without compositing, the engine alone", &plain}}) {
        if (!seen->fault.empty()) {
            std::printf("FAIL %s: %s\n", how, seen->fault.c_str());
            status = 1;
        } else {
            report(how, *seen);
        }
    }
    for (const auto& [how, seen] : {std::pair{"composited", &composited}, std::pair{"the app's plain", &flushed}}) {
        if (seen->fault.empty() && (seen->free == 0 || seen->locked == 0 || seen->released == 0)) {
            std::printf("FAIL the %s window stopped showing the page's frames: the app's window would freeze\n", how);
            status = 1;
        }
    }
    if (plain.fault.empty()) {
        if (plain.free > 0 && (plain.locked == 0 || plain.released == 0)) {
            std::printf("the engine's fault is still there: alone, a window painted without compositing stops updating "
                        "once the pointer was taken; keep the flush\n");
        } else if (plain.free > 0) {
            std::printf("the engine's fault is gone: alone, a window painted without compositing keeps updating with "
                        "the pointer taken; the flush may go (src/platform/plain_paint.hpp)\n");
        } else {
            std::printf("alone, a window painted without compositing did not update even with the pointer free\n");
        }
    }
    return status;
}
