/*
 * Watches an X server through shell tools and asks a window to close through Xlib. A window id
 * travels as the hexadecimal text xwininfo prints: waitForWindow polls findWindowId, which parses
 * what runCommand captured, and sendDeleteWindow turns the text back into a number.
 */
#include "support/x_tools.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "support/wait_until.h"

std::string runCommand(const std::string& command) {
  char path[] = "/tmp/hd-x-output-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::string();
  close(fd);
  std::string output;
  // The command's exit status is ignored, so a failing command yields whatever it printed.
  if (std::system((command + " > " + path + " 2>/dev/null").c_str()) != -1) {
    if (std::FILE* file = std::fopen(path, "r")) {
      char buffer[512];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) output.append(buffer, n);
      std::fclose(file);
    }
  }
  std::remove(path);
  return output;
}

std::string findWindowId(const std::string& namePattern) {
  // Lines read:   0x200002 "name": ()  320x240+0+0  +0+0
  std::regex line("^\\s*(0x[0-9a-f]+) \"(" + namePattern + ")\":");
  std::istringstream tree(runCommand("xwininfo -root -tree"));
  std::string text;
  std::smatch match;
  while (std::getline(tree, text)) {
    // The id's group opens first, so it stays match[1] even when namePattern has groups of its
    // own.
    if (std::regex_search(text, match, line)) return match[1];
  }
  return std::string();
}

std::string waitForWindow(const std::string& namePattern, std::chrono::milliseconds deadline) {
  std::string id;
  waitUntil([&] { return !(id = findWindowId(namePattern)).empty(); }, deadline);
  return id;
}

bool sendDeleteWindow(const std::string& xid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // std::stoul throws on an empty id, so waitForWindow's result needs checking first.
  Window target = std::stoul(xid, nullptr, 16);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}
