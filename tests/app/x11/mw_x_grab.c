/* The pixels of a box of the X display's root window, 8-bit RGB rows on the
 * standard output: what ImageMagick's import gave the app tests, read in one
 * XGetImage. A grab is taken many times a second while a test watches the
 * window follow the page; import spent half a second of processor a grab
 * loading itself, long enough for the arena to draw dozens of frames.
 *
 *   mw-x-grab X Y WIDTH HEIGHT     (the display from DISPLAY)
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failed;

static int on_error(Display *display, XErrorEvent *event) {
  char text[256];
  XGetErrorText(display, event->error_code, text, sizeof text);
  fprintf(stderr, "mw-x-grab: %s\n", text);
  failed = 1;
  return 0;
}

/* How far right `mask` must be shifted for its lowest bit to be bit 0, and
 * how many bits it holds. */
static void mask_shape(unsigned long mask, int *shift, int *bits) {
  *shift = 0;
  *bits = 0;
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*bits;
  }
}

static unsigned char channel(unsigned long pixel, int shift, int bits) {
  unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
  if (bits >= 8) return (unsigned char)(value >> (bits - 8));
  return (unsigned char)((value * 255) / ((1ul << bits) - 1));
}

static int number(const char *text, long *out) {
  char *end;
  *out = strtol(text, &end, 10);
  return *text && !*end;
}

int main(int argc, char **argv) {
  long x, y, width, height;
  if (argc != 5 || !number(argv[1], &x) || !number(argv[2], &y) || !number(argv[3], &width) || !number(argv[4], &height)
      || width < 1 || height < 1) {
    fprintf(stderr, "usage: mw-x-grab X Y WIDTH HEIGHT\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "mw-x-grab: cannot open the display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
    return 1;
  }
  XSetErrorHandler(on_error);
  XImage *image = XGetImage(display, DefaultRootWindow(display), (int)x, (int)y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || failed) {
    fprintf(stderr, "mw-x-grab: no picture of %ldx%ld+%ld+%ld\n", width, height, x, y);
    return 1;
  }
  int rs, rb, gs, gb, bs, bb;
  mask_shape(image->red_mask, &rs, &rb);
  mask_shape(image->green_mask, &gs, &gb);
  mask_shape(image->blue_mask, &bs, &bb);
  if (!rb || !gb || !bb) {
    fprintf(stderr, "mw-x-grab: the display's visual is not true colour\n");
    return 1;
  }
  /* A 32-bit image in this machine's byte order is read as it lies: the
   * general XGetPixel costs more than the whole grab otherwise. */
  const uint16_t probe = 1;
  const int host_lsb = *(const unsigned char *)&probe == 1;
  const int direct = image->bits_per_pixel == 32 && image->byte_order == (host_lsb ? LSBFirst : MSBFirst);
  size_t row_bytes = (size_t)width * 3;
  unsigned char *row = malloc(row_bytes);
  if (!row) return 1;
  for (long j = 0; j < height; ++j) {
    for (long i = 0; i < width; ++i) {
      unsigned long pixel = direct ? ((const uint32_t *)(image->data + j * image->bytes_per_line))[i] : XGetPixel(image, (int)i, (int)j);
      row[i * 3] = channel(pixel, rs, rb);
      row[i * 3 + 1] = channel(pixel, gs, gb);
      row[i * 3 + 2] = channel(pixel, bs, bb);
    }
    if (fwrite(row, 1, row_bytes, stdout) != row_bytes) return 1;
  }
  free(row);
  XDestroyImage(image);
  XCloseDisplay(display);
  return fflush(stdout) == 0 ? 0 : 1;
}
