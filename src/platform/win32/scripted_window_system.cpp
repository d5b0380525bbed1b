/*
 * Plays the part of a window system entirely in memory: windows are records, input comes from
 * prepared batches, and requests such as pointer warps and message boxes are noted down instead of
 * carried out. Each pollEvents call delivers at most one batch, lets onPoll add to it, and then
 * applies the moves, resizes and mouse moves to the records, so later queries agree with the
 * events just delivered. Destroyed windows keep their record but no longer answer to their id.
 */
#include "platform/win32/scripted_window_system.h"

namespace win32 {

// Searches from the end because createWindow appends, so the last live record is the newest.
ScriptedWindowSystem::Window* ScriptedWindowSystem::newestLiveWindow() {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (it->alive) return &*it;
  }
  return nullptr;
}

// Null for an unknown id and for a destroyed window, so the methods below treat both alike. Ids
// start at 1, so 0 finds nothing.
ScriptedWindowSystem::Window* ScriptedWindowSystem::window(NativeWindowId id) {
  for (Window& w : windows) {
    if (w.id == id && w.alive) return &w;
  }
  return nullptr;
}

// Like the other event builders here, this names no window; pollEvents later chooses one for the
// kinds that need it.
NativeEvent ScriptedWindowSystem::key(int virtualKey, bool down, bool alt, bool ctrl) {
  NativeEvent event;
  event.kind = down ? NativeEvent::Kind::KeyDown : NativeEvent::Kind::KeyUp;
  event.virtualKey = virtualKey;
  event.alt = alt;
  event.ctrl = ctrl;
  return event;
}

NativeEvent ScriptedWindowSystem::character(int code) {
  NativeEvent event;
  event.kind = NativeEvent::Kind::Character;
  event.character = code;
  return event;
}

// The position is relative to the window's client area; pollEvents turns it into a screen
// position.
NativeEvent ScriptedWindowSystem::mouseMove(int x, int y) {
  NativeEvent event;
  event.kind = NativeEvent::Kind::MouseMove;
  event.x = x;
  event.y = y;
  return event;
}

NativeEvent ScriptedWindowSystem::button(int which, bool down, int x, int y) {
  NativeEvent event;
  event.kind = down ? NativeEvent::Kind::ButtonDown : NativeEvent::Kind::ButtonUp;
  event.button = which;
  event.x = x;
  event.y = y;
  return event;
}

NativeEvent ScriptedWindowSystem::moved(int x, int y) {
  NativeEvent event;
  event.kind = NativeEvent::Kind::Moved;
  event.x = x;
  event.y = y;
  return event;
}

NativeEvent ScriptedWindowSystem::resized(int width, int height) {
  NativeEvent event;
  event.kind = NativeEvent::Kind::Resized;
  event.width = width;
  event.height = height;
  return event;
}

NativeEvent ScriptedWindowSystem::close() {
  NativeEvent event;
  event.kind = NativeEvent::Kind::CloseRequested;
  return event;
}

NativeEvent ScriptedWindowSystem::hidden(bool hidden) {
  NativeEvent event;
  event.kind = hidden ? NativeEvent::Kind::Hidden : NativeEvent::Kind::Shown;
  return event;
}

// Either refusal sets the error and returns 0 before a record is made, so a failed request uses up
// no id.
NativeWindowId ScriptedWindowSystem::createWindow(const NativeWindowRequest& request, std::string& error) {
  if (!refuseWindowsWith.empty()) {
    error = refuseWindowsWith;
    return 0;
  }
  // A limit of 0 turns this check off. A width equal to the limit is still accepted.
  if (refuseWidthsAbove > 0 && request.width > refuseWidthsAbove) {
    error = "Window is too large.";
    return 0;
  }
  Window w;
  // Records stay in the list after destruction, so the size plus one is an id not used before.
  w.id = static_cast<NativeWindowId>(windows.size() + 1);
  w.title = request.title;
  // The record holds the client area, while the request gives the outer corner: x 100 with a
  // frameLeft of 4 is stored as 104. A fullscreen window starts at 0, 0 and takes the size of the
  // display mode.
  w.x = request.fullscreen ? 0 : request.x + frameLeft;
  w.y = request.fullscreen ? 0 : request.y + frameTop;
  w.width = request.fullscreen ? request.modeWidth : request.width;
  w.height = request.fullscreen ? request.modeHeight : request.height;
  w.popup = request.popup;
  w.fullscreen = request.fullscreen;
  windows.push_back(w);
  return w.id;
}

// Only marks the record, which leaves its last state readable and its id out of use.
void ScriptedWindowSystem::destroyWindow(NativeWindowId id) {
  if (Window* w = window(id)) w->alive = false;
}

void ScriptedWindowSystem::showWindow(NativeWindowId id, bool show) {
  if (Window* w = window(id)) w->visible = show;
}

void ScriptedWindowSystem::setTitle(NativeWindowId id, const char* title) {
  if (Window* w = window(id)) w->title = title;
}

// Takes the client area, without adding the frame. Calls for a destroyed or unknown window are not
// noted in placements.
void ScriptedWindowSystem::placeWindow(NativeWindowId id, int x, int y, int width, int height) {
  Window* w = window(id);
  if (!w) return;
  placements.push_back({x, y, width, height});
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
}

bool ScriptedWindowSystem::clientArea(NativeWindowId id, int& x, int& y, int& width, int& height) {
  Window* w = window(id);
  if (!w) return false;
  x = w->x;
  y = w->y;
  width = w->width;
  height = w->height;
  return true;
}

// Popup and fullscreen windows have no frame, and an unknown window reports 0 as well.
void ScriptedWindowSystem::frameOffset(NativeWindowId id, int& left, int& top) {
  Window* w = window(id);
  bool framed = w && !w->popup && !w->fullscreen;
  left = framed ? frameLeft : 0;
  top = framed ? frameTop : 0;
}

// Changes the flag alone: position and size stay as they were until placeWindow or an event sets
// them.
void ScriptedWindowSystem::leaveFullscreen(NativeWindowId id) {
  if (Window* w = window(id)) w->fullscreen = false;
}

void ScriptedWindowSystem::pollEvents(std::vector<NativeEvent>& events) {
  ++polls;
  // Events the caller already had in the list are left alone; only those added from here on are
  // processed.
  std::size_t first = events.size();
  if (!batches.empty()) {
    std::vector<NativeEvent> batch = std::move(batches.front());
    batches.pop_front();
    events.insert(events.end(), batch.begin(), batch.end());
  }
  // Runs after the batch is added and before the events are applied, so it can see the batch, and
  // what it appends is treated the same way.
  if (onPoll) onPoll(*this, events);
  for (std::size_t i = first; i < events.size(); ++i) {
    NativeEvent& event = events[i];
    bool keyboard = event.kind == NativeEvent::Kind::KeyDown || event.kind == NativeEvent::Kind::KeyUp ||
                    event.kind == NativeEvent::Kind::Character;
    // Keyboard events keep window 0 here, and a quit request concerns the whole program. Other
    // events without a window go to the newest live one.
    if (event.window == 0 && !keyboard && event.kind != NativeEvent::Kind::QuitRequested) {
      if (Window* w = newestLiveWindow()) event.window = w->id;
    }
    Window* w = window(event.window);
    // An event whose window is gone stays in the list for the caller but changes no record.
    if (!w) continue;
    if (event.kind == NativeEvent::Kind::Moved) {
      w->x = event.x;
      w->y = event.y;
    } else if (event.kind == NativeEvent::Kind::Resized) {
      w->width = event.width;
      w->height = event.height;
    } else if (event.kind == NativeEvent::Kind::MouseMove) {
      // A move to 10, 20 in a window at 100, 50 puts the pointer at 110, 70. Events are applied in
      // order, so a Moved earlier in the batch already counts.
      mouseX_ = w->x + event.x;
      mouseY_ = w->y + event.y;
    }
  }
}

// Sets the pointer at once and notes the call; no mouse move event is produced.
void ScriptedWindowSystem::warpMouse(int screenX, int screenY) {
  warps.emplace_back(screenX, screenY);
  mouseX_ = screenX;
  mouseY_ = screenY;
}

bool ScriptedWindowSystem::mousePosition(int& screenX, int& screenY) {
  screenX = mouseX_;
  screenY = mouseY_;
  return true;
}

// Notes the box and returns at once, without waiting for an answer.
bool ScriptedWindowSystem::showMessageBox(NativeWindowId, const char* caption, const char* text, bool error) {
  messageBoxes.push_back(MessageBox{caption, text, error});
  return true;
}

bool ScriptedWindowSystem::setClipboardText(const char* text) {
  clipboard = text;
  return true;
}

bool ScriptedWindowSystem::screenSize(int& width, int& height) {
  width = desktop.width;
  height = desktop.height;
  return true;
}

// False past the last mode, so a caller can count up from 0 to list them all.
bool ScriptedWindowSystem::displayMode(int index, NativeDisplayMode& mode) {
  if (index < 0 || index >= static_cast<int>(modes.size())) return false;
  mode = modes[static_cast<std::size_t>(index)];
  return true;
}

bool ScriptedWindowSystem::desktopMode(NativeDisplayMode& mode) {
  mode = desktop;
  return true;
}

}  // namespace win32
