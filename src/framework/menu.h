// The in-game menu: a tree of pages of entries. An entry is a command, a
// link to a sub-page, a switch bound to a bool or a key binding bound to an
// int; bound entries show the value after their label ("Invert Mouse: True").
#pragma once

#include "util/growable_array.h"

enum MenuEntryKind {
  ENTRY_KEY = 0,   // value points at an int key code (or is null: a command)
  ENTRY_BOOL = 1,  // value points at a bool
};

struct MenuPage;

struct MenuEntry {
  char* text;         // label and value name, owned
  MenuPage* submenu;  // owned, or null
  void* value;        // the bound variable, or null for a command
  MenuEntryKind kind;
  bool marked;

  MenuEntry(const char* label, void* value, MenuEntryKind kind);
  MenuEntry(const MenuEntry&) = delete;
  MenuEntry& operator=(const MenuEntry&) = delete;
  ~MenuEntry();

  // Replaces what follows the label (everything after the blank that follows
  // the last colon) with valueText.
  void setValueText(const char* valueText);
};

struct MenuPage {
  GrowableArray<MenuEntry*> entries;  // owned
  MenuPage* parent = nullptr;         // null for the root
  int selected = 0;                   // the highlighted entry

  MenuPage() = default;
  MenuPage(const MenuPage&) = delete;
  MenuPage& operator=(const MenuPage&) = delete;
  ~MenuPage();

  int getEntryCount() const { return static_cast<int>(entries.getCount()); }
  // The highlighted entry, or null on a page without entries.
  MenuEntry* getSelected() const;
  // The highlighted entry when it is bound to a variable of that kind, else
  // null.
  MenuEntry* getSelectedBound(MenuEntryKind kind) const;

  // Returns the new entry's index.
  int addEntry(const char* label, void* value = nullptr, MenuEntryKind kind = ENTRY_KEY);
  // The page becomes the entry's submenu (owned by it) and gets this page as
  // its parent.
  void setSubmenu(int index, MenuPage* page);
  void markOnly(int index);
  void selectNext();
  void selectPrevious();
  // Flips the bool bound to the highlighted entry.
  void toggleSelected();
  // Shows "-?-" as the highlighted key binding's value.
  void promptForKey();
  // Binds a named key to the highlighted key binding; a key without a name
  // leaves the binding as it was and shows its name again.
  void assignKey(int key);
};

struct MenuTree {
  MenuPage* root;     // owned
  MenuPage* current;  // the page shown

  MenuTree();
  MenuTree(const MenuTree&) = delete;
  MenuTree& operator=(const MenuTree&) = delete;
  ~MenuTree();

  // Opens the highlighted entry's submenu, if it has one.
  bool enterSubmenu();
  // Goes up to the parent page; false at the root.
  bool goBack();
};

struct KeyName {
  int code;  // virtual-key code
  const char* name;
};
constexpr int kKeyNameCount = 78 + 22;  // the classic table, then the other keys
extern const KeyName keyNames[kKeyNameCount];

// The name of a virtual-key code, or null for a key that cannot be bound.
const char* getKeyName(int code);
