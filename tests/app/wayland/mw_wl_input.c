/* A player's hands on a Wayland compositor, for the app tests: one virtual
 * pointer (zwlr_virtual_pointer_v1) and one virtual keyboard
 * (zwp_virtual_keyboard_v1, with a US keymap) on the compositor's seat,
 * kept for as long as this program runs, so that the seat keeps a pointer
 * and a keyboard between the test's steps (a seat without them gives no
 * client any input, and a device made for one key is gone before a page
 * takes the key).
 *
 * Reads one command a line on its standard input and answers each with
 * "ok" (or "error <why>") on its standard output once the compositor has
 * handled it (after a roundtrip):
 *
 *   move X Y        the pointer to X, Y on the output layout
 *   by DX DY        the pointer by DX, DY (relative motion)
 *   down BUTTON     a button pressed (left, middle, right)
 *   up BUTTON       and let go
 *   keydown NAME    a key pressed, by its keysym name (w, Left, Escape)
 *   keyup NAME      and let go
 *   scroll DY       the wheel by DY (positive: down)
 *
 * Ends when its standard input does; fails at once when the compositor
 * offers neither protocol.
 *
 *   mw-wl-input WIDTH HEIGHT     (the output layout's size)
 */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    pointer_manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    keyboard_manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  }
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static struct xkb_keymap *keymap;
static struct xkb_state *state;

/* The keymap's text in a sealed memory file, as the protocol hands it over. */
static int keymap_file(const char *text, size_t size) {
  int fd = memfd_create("mw-wl-input-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, text, size) != (ssize_t)size) {
    close(fd);
    return -1;
  }
  return fd;
}

/* The evdev code of the first key whose first level gives `name`'s keysym,
 * or -1. */
static int key_code(const char *name) {
  xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  if (wanted == XKB_KEY_NoSymbol) wanted = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
  if (wanted == XKB_KEY_NoSymbol) return -1;
  for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); k++) {
    const xkb_keysym_t *syms;
    int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, 0, &syms);
    for (int i = 0; i < n; i++) {
      if (syms[i] == wanted) return (int)k - 8;
    }
  }
  return -1;
}

static int button_code(const char *name) {
  if (strcmp(name, "left") == 0) return BTN_LEFT;
  if (strcmp(name, "middle") == 0) return BTN_MIDDLE;
  if (strcmp(name, "right") == 0) return BTN_RIGHT;
  return -1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const uint32_t width = (uint32_t)strtoul(argv[1], NULL, 10);
  const uint32_t height = (uint32_t)strtoul(argv[2], NULL, 10);

  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "mw-wl-input: no Wayland display to connect to\n");
    return 1;
  }
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!seat || !pointer_manager || !keyboard_manager) {
    fprintf(stderr, "mw-wl-input: the compositor lacks%s%s%s\n", seat ? "" : " a seat",
            pointer_manager ? "" : " zwlr_virtual_pointer_manager_v1",
            keyboard_manager ? "" : " zwp_virtual_keyboard_manager_v1");
    return 1;
  }

  struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const struct xkb_rule_names names = {.rules = "evdev", .model = "pc105", .layout = "us"};
  keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  if (!keymap) {
    fprintf(stderr, "mw-wl-input: no US keymap could be compiled\n");
    return 1;
  }
  state = xkb_state_new(keymap);
  char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = strlen(text) + 1;
  const int fd = keymap_file(text, size);
  if (fd < 0) {
    perror("mw-wl-input: keymap file");
    return 1;
  }

  struct zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
  struct zwp_virtual_keyboard_v1 *keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  close(fd);
  free(text);
  if (wl_display_roundtrip(display) < 0) {
    fprintf(stderr, "mw-wl-input: the compositor refused the devices\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);

  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    char verb[32] = "", arg[64] = "";
    double a = 0, b = 0;
    const char *error = NULL;
    if (sscanf(line, "move %lf %lf", &a, &b) == 2) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, width, height);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "by %lf %lf", &a, &b) == 2) {
      zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_double(a), wl_fixed_from_double(b));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "scroll %lf", &a) == 1) {
      zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
      zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_double(a * 15), (int32_t)a);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "%31s %63s", verb, arg) == 2 && (strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0)) {
      const int code = button_code(arg);
      if (code < 0) {
        error = "no such button";
      } else {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code,
                                       verb[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
      }
    } else if (strcmp(verb, "keydown") == 0 || strcmp(verb, "keyup") == 0) {
      const int code = key_code(arg);
      if (code < 0) {
        error = "no such key";
      } else {
        const int down = strcmp(verb, "keydown") == 0;
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        /* The seat's modifiers follow the keys, as a real keyboard's do. */
        if (xkb_state_update_key(state, (xkb_keycode_t)code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP) & XKB_STATE_MODS_EFFECTIVE) {
          zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                            xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
        }
      }
    } else {
      error = "unknown command";
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "mw-wl-input: the compositor is gone\n");
      return 1;
    }
    if (error) printf("error %s: %s", error, line);
    else printf("ok\n");
    fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
