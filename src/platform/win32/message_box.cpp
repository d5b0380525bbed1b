// Message boxes: always on standard error, and on screen unless boxes are
// answered automatically.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/window_table.h"

namespace {

bool answeredAutomatically() {
  const char* value = std::getenv("HD_AUTO_MESSAGE_BOX");
  return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  if (answeredAutomatically()) return IDOK;
  win32::WindowRecord* record = win32::findWindow(owner);
  bool error = (type & 0xF0) == MB_ICONERROR;
  // Where no box can be shown (no display), standard error has the message.
  win32::windowSystem().showMessageBox(record ? record->native : 0, caption, text, error);
  return IDOK;
}
