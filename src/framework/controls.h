// Key bindings and the camera controls: what a key press means, camera
// motion from the held keys, and mouse look.
#pragma once

#include "util/growable_array.h"

class TextBuffer;
struct KeyAction;

// One of the framework's key bindings: the variable that holds its key, its
// default, its label on the Controls page and what it does, in the words of
// the help text.
struct KeyBinding {
  int* key;
  int defaultKey;
  const char* label;
  const char* action;
};

// The eleven bindings, in the order of the Controls page.
constexpr int kKeyBindingCount = 11;
extern const KeyBinding kKeyBindings[kKeyBindingCount];

// Gives the eleven key bindings their default keys.
void setDefaultKeyBindings();

// The keys as a help text lists them, a line each: every binding with its
// default key, then the application's actions with their keys, then the
// keys that cannot be rebound.
void appendKeyHelp(TextBuffer& text, const GrowableArray<KeyAction>& actions);
