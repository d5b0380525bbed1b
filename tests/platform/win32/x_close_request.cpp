/*
 * Opens its own connection to the X server, sends the target window one client message that asks
 * it to delete itself, and closes the connection, which also flushes the request out.
 */
#include "x_close_request.h"

#include <X11/Xlib.h>

bool sendDeleteWindow(const std::string& xid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // Base 16 accepts the leading "0x"; an empty id makes stoul throw, so callers check it first.
  Window target = std::stoul(xid, nullptr, 16);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  bool sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}
