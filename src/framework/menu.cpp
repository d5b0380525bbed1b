/*
 * Runs the menu as a tree of pages whose entries either open a page, show and edit a variable of
 * the program, or trigger an action. buildMenus creates the tree once; after that onMenuKey moves
 * the selection and onMenuEnter acts on it. Bound entries hold a pointer to the variable itself,
 * so an edit takes effect at once and the entry's text is rewritten to match. Rebinding takes two
 * key presses: Enter sets awaitingKey, and Application::onKeyDown hands the next key to assignKey.
 */
#include "framework/menu.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/heap_string.h"
#include "platform/win32/windows.h"
#include "framework/display_modes.h"
#include "util/text_buffer.h"

// ---- Key names -------------------------------------------------------------

const KeyName keyNames[kKeyNameCount] = {
    {9, "Tab"},
    {16, "Shift"},
    {17, "Ctrl"},
    {13, "Enter"},
    {8, "Backspace"},
    {32, "Space"},
    {36, "Home"},
    {35, "End"},
    {45, "Insert"},
    {46, "Delete"},
    {37, "Left Arrow"},
    {39, "Right Arrow"},
    {38, "Up Arrow"},
    {40, "Down Arrow"},
    {48, "0"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {65, "A"},
    {66, "B"},
    {67, "C"},
    {68, "D"},
    {69, "E"},
    {70, "F"},
    {71, "G"},
    {72, "H"},
    {73, "I"},
    {74, "J"},
    {75, "K"},
    {76, "L"},
    {77, "M"},
    {78, "N"},
    {79, "O"},
    {80, "P"},
    {81, "Q"},
    {82, "R"},
    {83, "S"},
    {84, "T"},
    {85, "U"},
    {86, "V"},
    {87, "W"},
    {88, "X"},
    {89, "Y"},
    {90, "Z"},
    {96, "Numpad 0"},
    {97, "Numpad 1"},
    {98, "Numpad 2"},
    {99, "Numpad 3"},
    {100, "Numpad 4"},
    {101, "Numpad 5"},
    {102, "Numpad 6"},
    {103, "Numpad 7"},
    {104, "Numpad 8"},
    {105, "Numpad 9"},
    {107, "+"},
    {109, "-"},
    {106, "*"},
    {111, "/"},
    {108, "Separator"},
    {110, "Decimal"},
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    // Beyond the classic table: every other key the keyboard delivers,
    // so that none ends the prompt unbound. The punctuation keys are named
    // in words, as "-" and "/" are the keypad's.
    {33, "Page Up"},
    {34, "Page Down"},
    {12, "Clear"},
    {19, "Pause"},
    {44, "Print Screen"},
    {93, "Menu"},
    {91, "Left Windows"},
    {92, "Right Windows"},
    {20, "Caps Lock"},
    {144, "Num Lock"},
    {145, "Scroll Lock"},
    {186, "Semicolon"},
    {187, "Equals"},
    {188, "Comma"},
    {189, "Minus"},
    {190, "Period"},
    {191, "Slash"},
    {192, "Backquote"},
    {219, "Left Bracket"},
    {220, "Backslash"},
    {221, "Right Bracket"},
    {222, "Quote"},
};

// Codes outside the table give nullptr, which assignKey treats as a refusal. Escape (27) and 0 are
// not listed, so either one at the prompt leaves the old binding in place.
const char* getKeyName(int code) {
  for (const KeyName& key : keyNames) {
    if (key.code == code) return key.name;
  }
  return nullptr;
}

// ---- Entries ---------------------------------------------------------------

namespace {

const char* boolName(bool value) { return value ? "True" : "False"; }

}  // namespace

// The kind decides how boundValue is read: as an int for ENTRY_KEY, as a bool otherwise, so the
// two must agree. A null boundValue makes a plain entry whose text stays the bare label.
MenuEntry::MenuEntry(const char* label, void* boundValue, MenuEntryKind entryKind)
    : text(copyToHeap(label)), submenu(nullptr), value(boundValue), kind(entryKind), marked(false) {
  if (value == nullptr) return;
  if (kind == ENTRY_KEY) {
    const char* name = getKeyName(*static_cast<int*>(value));
    if (name != nullptr) setValueText(name);
  } else {
    setValueText(boolName(*static_cast<bool*>(value)));
  }
}

// Deleting the submenu deletes its entries and their submenus in turn, so a page must hang from
// one entry only.
MenuEntry::~MenuEntry() {
  std::free(text);
  delete submenu;
}

// Replaces whatever follows the last colon and its blank. In "Invert Mouse: False" the colon is at
// 12, so 14 characters are kept and "True" needs 14 + 4 + 1 = 19 bytes. A value must not contain a
// colon itself, or the next update would cut in the wrong place, and it must not point into text,
// which realloc may move.
void MenuEntry::setValueText(const char* valueText) {
  std::size_t length = std::strlen(text);
  std::size_t keep = length;
  const char* colon = std::strrchr(text, ':');
  assert(colon != nullptr && "a bound entry's label ends with a colon and a blank");
  if (colon != nullptr) {
    keep = static_cast<std::size_t>(colon - text) + 2;
    // A label that ends right at its colon has no blank to keep; without this the copy would start
    // beyond the terminating NUL.
    if (keep > length) keep = length;
  }
  std::size_t valueLength = std::strlen(valueText);
  char* grown = static_cast<char*>(std::realloc(text, keep + valueLength + 1));
  if (grown == nullptr) std::abort();
  std::memcpy(grown + keep, valueText, valueLength + 1);
  text = grown;
}

// ---- Pages -----------------------------------------------------------------

MenuPage::~MenuPage() {
  for (MenuEntry* entry : entries) delete entry;
}

// Gives nullptr only for an empty page; otherwise selected must be a valid index.
MenuEntry* MenuPage::getSelected() const {
  if (entries.isEmpty()) return nullptr;
  assert(selected >= 0 && selected < getEntryCount());
  return entries[static_cast<unsigned>(selected)];
}

int MenuPage::addEntry(const char* label, void* value, MenuEntryKind kind) {
  return static_cast<int>(entries.add(new MenuEntry(label, value, kind)));
}

// Checking the kind here is what lets toggleSelected, promptForKey and assignKey cast value to the
// matching type.
MenuEntry* MenuPage::getSelectedBound(MenuEntryKind kind) const {
  MenuEntry* entry = getSelected();
  if (entry == nullptr || entry->value == nullptr || entry->kind != kind) return nullptr;
  return entry;
}

// The entry takes ownership of page, while the parent pointer is only the way back for goBack. An
// entry can be given a submenu once; a second would leak the first.
void MenuPage::setSubmenu(int index, MenuPage* page) {
  MenuEntry* entry = entries[static_cast<unsigned>(index)];
  assert(entry->submenu == nullptr);
  entry->submenu = page;
  page->parent = this;
}

// An index outside the page clears every mark.
void MenuPage::markOnly(int index) {
  for (int i = 0; i < getEntryCount(); i++) entries[static_cast<unsigned>(i)]->marked = i == index;
}

// Wraps round: with three entries, 2 is followed by 0, and selectPrevious goes from 0 to 2.
void MenuPage::selectNext() {
  if (entries.isEmpty()) return;
  selected = selected + 1 < getEntryCount() ? selected + 1 : 0;
}

void MenuPage::selectPrevious() {
  if (entries.isEmpty()) return;
  selected = selected > 0 ? selected - 1 : getEntryCount() - 1;
}

void MenuPage::toggleSelected() {
  MenuEntry* entry = getSelectedBound(ENTRY_BOOL);
  if (entry == nullptr) return;
  bool* flag = static_cast<bool*>(entry->value);
  *flag = !*flag;
  entry->setValueText(boolName(*flag));
}

// Only the text changes; the binding keeps its old key until assignKey is called.
void MenuPage::promptForKey() {
  MenuEntry* entry = getSelectedBound(ENTRY_KEY);
  if (entry == nullptr) return;
  entry->setValueText("-?-");
}

// Ends the prompt in either case: with the new key's name when it has one, otherwise with the name
// of the unchanged binding.
void MenuPage::assignKey(int key) {
  MenuEntry* entry = getSelectedBound(ENTRY_KEY);
  if (entry == nullptr) return;
  int* binding = static_cast<int*>(entry->value);
  const char* name = getKeyName(key);
  if (name != nullptr) {
    *binding = key;
  } else {
    name = getKeyName(*binding);
  }
  entry->setValueText(name != nullptr ? name : "");
}

// ---- Tree ------------------------------------------------------------------

MenuTree::MenuTree() : root(new MenuPage), current(root) {}

// current points into the tree that root owns, so it is not deleted separately.
MenuTree::~MenuTree() { delete root; }

bool MenuTree::enterSubmenu() {
  MenuEntry* entry = current->getSelected();
  if (entry == nullptr || entry->submenu == nullptr) return false;
  current = entry->submenu;
  return true;
}

// The parent's selection was left alone on the way down, so it still highlights the entry that was
// entered.
bool MenuTree::goBack() {
  if (current->parent == nullptr) return false;
  current = current->parent;
  return true;
}

// ---- The application's menus -------------------------------------------------

void Application::buildMenus() {
  // displayModes and keyActions must be filled before this point, because the pages take their
  // entries from them here and are not updated when they change later.
  MenuPage* root = menu->root;
  // Entries are separate heap objects, so this pointer survives the growth of the array, and
  // onMenuEnter can recognise the entry by address rather than by its text.
  toggleFullscreenEntry = root->entries[static_cast<unsigned>(root->addEntry("Toggle Fullscreen"))];

  configureMenu = new MenuPage;
  displayModeMenu = new MenuPage;
  int modeCount = displayModes != nullptr ? static_cast<int>(displayModes->modes.getCount()) : 0;
  // Entries are added in list order with nothing before them, so an entry's index on this page is
  // also its mode's index; onMenuItem relies on that.
  for (int i = 0; i < modeCount; i++) {
    const DisplayMode& mode = displayModes->modes[static_cast<unsigned>(i)];
    TextBuffer label;
    appendFormat(label, "%dX%d", mode.width, mode.height);
    int index = displayModeMenu->addEntry(label.getData());
    if (mode.width == fullscreenWidth && mode.height == fullscreenHeight) {
      displayModeMenu->entries[static_cast<unsigned>(index)]->marked = true;
    }
  }
  configureMenu->setSubmenu(configureMenu->addEntry("Set Fullscreen mode"), displayModeMenu);

  controlsMenu = new MenuPage;
  controlsMenu->addEntry("Invert Mouse: ", &invertMouse, ENTRY_BOOL);
  for (const KeyBinding& binding : kKeyBindings) controlsMenu->addEntry(binding.label, binding.key, ENTRY_KEY);
  for (const KeyAction& action : keyActions) controlsMenu->addEntry(action.label, action.key, ENTRY_KEY);
  configureMenu->setSubmenu(configureMenu->addEntry("Controls"), controlsMenu);

  root->setSubmenu(root->addEntry("Configure"), configureMenu);
  exitEntry = root->entries[static_cast<unsigned>(root->addEntry("Exit"))];
}

// Handles the display mode page and returns false for any other. It stores the chosen size and
// rate in the settings and moves the mark, but does not switch the display.
bool Application::onMenuItem() {
  MenuPage* page = menu->current;
  if (page != displayModeMenu || displayModes == nullptr) return false;
  int index = page->selected;
  if (index < 0 || index >= static_cast<int>(displayModes->modes.getCount())) return false;
  const DisplayMode& mode = displayModes->modes[static_cast<unsigned>(index)];
  fullscreenWidth = mode.width;
  fullscreenHeight = mode.height;
  fullscreenRefreshRate = mode.refreshRate;
  page->markOnly(index);
  return true;
}

void Application::onMenuKey(int key) {
  MenuPage* page = menu->current;
  if (key == VK_ESCAPE) {
    // On the root page goBack returns false, so Escape there closes the menu; deeper down it shows
    // the parent page.
    menuVisible = menu->goBack();
    return;
  }
  MenuEntry* entry = page->getSelected();
  // A page can be empty, as the mode page is without a mode list; only Escape has an effect there.
  if (entry == nullptr) return;
  switch (key) {
    case VK_DOWN:
      page->selectNext();
      break;
    case VK_UP:
      page->selectPrevious();
      break;
    case VK_RETURN:
      onMenuEnter();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (entry->kind != ENTRY_KEY) page->toggleSelected();
      break;
    default:
      break;
  }
}

// Tries the submenu first, then a bound value, then the two remembered entries, and leaves the
// rest to onMenuItem. The page must have a selected entry, which onMenuKey has checked before
// calling.
void Application::onMenuEnter() {
  if (menu->enterSubmenu()) return;
  MenuPage* page = menu->current;
  MenuEntry* entry = page->getSelected();
  if (entry->value != nullptr) {
    if (entry->kind == ENTRY_BOOL) {
      page->toggleSelected();
    } else {
      // While this is set, onKeyDown tests it before the menu and console keys, so even those
      // reach the prompt instead of closing the menu.
      awaitingKey = true;
      page->promptForKey();
    }
    return;
  }
  if (entry == exitEntry) {
    requestClose();
    return;
  }
  if (entry == toggleFullscreenEntry) {
    toggleFullscreen();
    requestClose();
    return;
  }
  onMenuItem();
}
