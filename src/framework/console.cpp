#include "framework/console.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/application.h"
#include "platform/win32/windows.h"
#include "util/tokenizer.h"

// ---- History ---------------------------------------------------------------

ConsoleLineList::~ConsoleLineList() {
  ConsoleLine* line = first;
  while (line != nullptr) {
    ConsoleLine* next = line->next;
    delete line;
    line = next;
  }
}

void ConsoleLineList::append(const char* text, unsigned length) {
  ConsoleLine* line = new ConsoleLine{TextBuffer(text, length), last, nullptr};
  if (last != nullptr) {
    last->next = line;
  } else {
    first = line;
  }
  last = line;
  count++;
}

void ConsoleLineList::appendLines(const char* text) {
  for (;;) {
    const char* lineFeed = std::strchr(text, '\n');
    if (lineFeed == nullptr) break;
    append(text, static_cast<unsigned>(lineFeed - text));
    text = lineFeed + 1;
  }
  append(text, static_cast<unsigned>(std::strlen(text)));
}

TextBuffer ConsoleLineList::toClipboardText() const {
  TextBuffer text;
  for (const ConsoleLine* line = first; line != nullptr; line = line->next) {
    text.append(line->text);
    text.append("\r\n");
  }
  return text;
}

// ---- Typing and the console keys --------------------------------------------

void Application::onChar(int character) {
  if (!consoleVisible) return;
  // Characters the font cannot draw (control characters among them) never
  // enter the line.
  char c = static_cast<char>(character & 0xFF);
  if (font.getGlyph(c).relativeWidth == 0.0f) return;
  if (commandLine.insert(cursorPos, &c, 1)) cursorPos++;
}

void Application::onConsoleKey(int key) {
  // Ctrl as it was when this key was pressed: its release may already be
  // read from the window system when the key's message is handled.
  bool ctrlHeld = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (key) {
    case VK_ESCAPE:
      consoleVisible = false;
      break;
    case VK_LEFT:
      if (cursorPos > 0) cursorPos--;
      break;
    case VK_RIGHT:
      if (cursorPos < commandLine.getLength()) cursorPos++;
      break;
    case VK_BACK:
      if (cursorPos > 0) {
        cursorPos--;
        commandLine.erase(cursorPos, 1);
      }
      break;
    case VK_DELETE:
      commandLine.erase(cursorPos, 1);  // refused at the end of the line
      break;
    case VK_RETURN:
      runCommandLine();
      break;
    case 'C':
    case VK_INSERT:
      if (ctrlHeld) copyConsoleToClipboard();
      break;
    default:
      break;
  }
}

void Application::runCommandLine() {
  if (commandLine.getLength() == 0) return;
  TextBuffer echo = ">" + commandLine;
  consoleLines.append(echo.getData(), echo.getLength());
  TextBuffer reply;
  bool recognised = executeCommand(reply);
  if (reply.getLength() == 0) reply.assign(recognised ? "Command OK" : "Unknown command");
  consoleLines.appendLines(reply.getData());
  cursorPos = 0;
  commandLine.assign("");
}

void Application::copyConsoleToClipboard() {
  TextBuffer text = consoleLines.toClipboardText();
  if (text.getLength() == 0) return;
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.getLength() + 1);
  char* block = memory != nullptr ? static_cast<char*>(GlobalLock(memory)) : nullptr;
  if (block != nullptr) {
    std::memcpy(block, text.getData(), text.getLength() + 1);
    GlobalUnlock(memory);
    // The clipboard takes the block only when it accepts it.
    if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
  } else if (memory != nullptr) {
    GlobalFree(memory);
  }
  CloseClipboard();
}

// ---- Commands -----------------------------------------------------------------

namespace {

enum class Command { Pos, SetPos, Angles, SetAngles, SetSpeed, Width, Height };

struct CommandName {
  const char* name;
  Command command;
};

constexpr CommandName kCommands[] = {
    {"pos", Command::Pos},           {"setpos", Command::SetPos},
    {"angles", Command::Angles},     {"setangles", Command::SetAngles},
    {"setspeed", Command::SetSpeed}, {"width", Command::Width},
    {"height", Command::Height},
};

const CommandName* findCommand(const char* name) {
  for (const CommandName& entry : kCommands) {
    if (strcasecmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

enum class Read { Ok, Missing, NotFinite };

// A token's value as a float: atof's, so a word reads as 0. Infinity, NaN
// and numbers beyond the float range are refused: a camera placed or sped
// up by one never comes back.
Read tokenValue(const char* token, bool negate, float& value) {
  double number = std::atof(token);
  float stored = static_cast<float>(negate ? -number : number);
  if (!std::isfinite(stored)) return Read::NotFinite;
  value = stored;
  return Read::Ok;
}

// One number of "setpos" or "setangles": a comma may stand before it (only
// between numbers) and a minus sign may stand apart from it.
Read readNumber(Tokenizer& tokenizer, bool afterAnother, float& value) {
  const char* token = tokenizer.getToken(isWordChar);
  if (token == nullptr) return Read::Missing;
  if (afterAnother && token[0] == ',') {
    token = tokenizer.getToken(isWordChar);
    if (token == nullptr) return Read::Missing;
  }
  bool negate = token[0] == '-';
  if (negate) {
    token = tokenizer.getToken(isWordChar);
    if (token == nullptr) return Read::Missing;
  }
  return tokenValue(token, negate, value);
}

// Each component is stored as soon as it is read, so a short line sets the
// ones it has; a line with a number that is not finite sets none.
Read readVector(Tokenizer& tokenizer, Vector3& vector) {
  Vector3 read = vector;
  float* components[] = {&read.x, &read.y, &read.z};
  Read result = Read::Ok;
  for (int i = 0; i < 3 && result == Read::Ok; i++) {
    result = readNumber(tokenizer, i > 0, *components[i]);
  }
  if (result != Read::NotFinite) vector = read;
  return result;
}

Read readSpeed(Tokenizer& tokenizer, float& speed) {
  const char* token = tokenizer.getToken(isWordChar);
  if (token == nullptr) return Read::Missing;
  return tokenValue(token, false, speed);
}

void appendVector(TextBuffer& reply, const Vector3& v) {
  appendFormat(reply, "%g, %g, %g", static_cast<double>(v.x), static_cast<double>(v.y),
               static_cast<double>(v.z));
}

}  // namespace

bool Application::executeApplicationCommand(const char*, Tokenizer&, TextBuffer&) { return false; }

bool Application::executeCommand(TextBuffer& reply) {
  Tokenizer tokenizer(1);
  tokenizer.setText(commandLine.getData());
  const char* name = tokenizer.getToken(isWordChar);
  if (name == nullptr) {
    reply.append("No command given");
    return true;
  }
  const CommandName* found = findCommand(name);
  if (found == nullptr) {
    // The tokenizer's one slot is reused by the next token: the
    // application reads its arguments with a copy of the name.
    TextBuffer ownName(name);
    return executeApplicationCommand(ownName.getData(), tokenizer, reply);
  }

  Read read = Read::Ok;
  switch (found->command) {
    case Command::Pos:
      appendVector(reply, position);
      break;
    case Command::SetPos:
      read = readVector(tokenizer, position);
      break;
    case Command::Angles:
      appendVector(reply, angles);
      break;
    case Command::SetAngles:
      read = readVector(tokenizer, angles);
      break;
    case Command::SetSpeed:
      read = readSpeed(tokenizer, moveSpeed);
      break;
    case Command::Width:
      appendFormat(reply, "%d", clientWidth);
      break;
    case Command::Height:
      appendFormat(reply, "%d", clientHeight);
      break;
  }
  if (read == Read::Missing) {
    reply.assign("Too few arguments");
    return false;
  }
  if (read == Read::NotFinite) {
    reply.assign("Not a finite number: nothing was changed");
    return false;
  }
  return true;
}
