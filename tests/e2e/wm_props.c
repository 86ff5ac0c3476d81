/* Reads what a window tells the desktop about itself: its class and its
 * icon.
 *
 *   wm_props WINDOW-ID ICON.rgba
 *
 * Prints "class INSTANCE CLASS" and "icon WIDTH HEIGHT", and writes the
 * first image of the window's icon (_NET_WM_ICON) to ICON.rgba as raw
 * bytes R G B A, rows top down. Exit status 1 when the window has no class
 * or no icon. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: wm_props WINDOW-ID ICON.rgba\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "wm_props: cannot open the display\n");
    return 1;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  int status = 0;

  XClassHint hint = {NULL, NULL};
  if (XGetClassHint(display, window, &hint)) {
    printf("class %s %s\n", hint.res_name, hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
  } else {
    fprintf(stderr, "wm_props: the window has no class\n");
    status = 1;
  }

  /* _NET_WM_ICON: width, height, then width * height ARGB pixels, each in a
   * long of its own, for every size the window offers. */
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = NULL;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count >= 2) {
    const unsigned long* longs = (const unsigned long*)data;
    const unsigned long width = longs[0], height = longs[1];
    if (count >= 2 + width * height) {
      printf("icon %lu %lu\n", width, height);
      FILE* out = fopen(argv[2], "wb");
      if (!out) {
        fprintf(stderr, "wm_props: cannot write %s\n", argv[2]);
        status = 1;
      } else {
        for (unsigned long i = 0; i < width * height; ++i) {
          const unsigned long p = longs[2 + i];
          const unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                         (unsigned char)p, (unsigned char)(p >> 24)};
          fwrite(rgba, 1, 4, out);
        }
        if (fclose(out) != 0) status = 1;
      }
    } else {
      fprintf(stderr, "wm_props: the window's icon is cut short\n");
      status = 1;
    }
  } else {
    fprintf(stderr, "wm_props: the window has no icon\n");
    status = 1;
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return status;
}
