/* Makes a window for the program to draw into, as a screensaver or its
 * settings dialog's preview does, and keeps it until killed (its end closes
 * the connection, which destroys the window).
 *
 *   host_window WIDTH HEIGHT
 *
 * Prints the window's id in decimal, then a line, once the window is
 * mapped. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: host_window WIDTH HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "host_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), 0, 0, (unsigned)atoi(argv[1]), (unsigned)atoi(argv[2]),
      0, BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "host");
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  printf("%lu\n", (unsigned long)window);
  fflush(stdout);
  for (;;) pause();
}
