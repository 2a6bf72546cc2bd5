// Asks a top-level X11 window to close, as a window manager's close box does: sends it the
// WM_DELETE_WINDOW message of the window-manager protocol. Usage: close-window WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW-ID\n", Argv[0]);
    return 2;
  }
  Display* Dpy = XOpenDisplay(nullptr);
  if (!Dpy) {
    std::fprintf(stderr, "close-window: cannot open the display\n");
    return 1;
  }
  const Window Target = static_cast<Window>(std::strtoul(Argv[1], nullptr, 0));
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Target;
  Event.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(Dpy, Target, False, NoEventMask, &Event);
  XFlush(Dpy);
  XCloseDisplay(Dpy);
  return 0;
}
