/* Asks a window to close as a window manager's close button would: sends
 * it a WM_DELETE_WINDOW message.
 *
 *   wm_close [WINDOW-ID]
 *
 * Without an id, the first window named "spiral" is asked. Exit status 0
 * when the message went out, 1 when no such window was found. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Window FindByName(Display* display, Window w, const char* name) {
  char* window_name = NULL;
  if (XFetchName(display, w, &window_name) && window_name) {
    const int same = strcmp(window_name, name) == 0;
    XFree(window_name);
    if (same) return w;
  }
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i)
      found = FindByName(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "wm_close: cannot open the display\n");
    return 1;
  }
  Window target = argc > 1 ? (Window)strtoul(argv[1], NULL, 0)
                           : FindByName(display, DefaultRootWindow(display), "spiral");
  if (!target) {
    fprintf(stderr, "wm_close: no window named spiral\n");
    XCloseDisplay(display);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
