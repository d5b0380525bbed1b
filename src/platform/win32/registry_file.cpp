/*
 * Turns registry text into a hive of keys and values and back, and reads and replaces the file
 * that holds it. readRegistryFile bounds the size and passes the text to parseRegistryText, which
 * joins continued lines and hands each value line to small parsers that eat a string_view from the
 * front. A failure anywhere on that path leaves the hive empty, so callers never see half a file.
 * formatRegistryText writes the same syntax from a whole hive, and replaceFileAtomically puts the
 * result in place of the old file without knowing its format.
 */
#include "platform/win32/registry_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/user_folders.h"
#include "platform/win32/win32_registry.h"

namespace win32 {

namespace {

// The views need not end in a NUL, so the sizes are compared first and bound strncasecmp.
bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Returns -1 for any other character, which is how the callers tell a bad digit from a zero.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void skipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

void trimTrailingBlanks(std::string_view& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
}

// A number of hex digits only; the caller bounds the length.
bool parseHexNumber(std::string_view s, DWORD& number) {
  // An empty string gives 0 and true, so callers rule it out themselves. They also allow at most
  // eight digits, which is what fits in 32 bits.
  number = 0;
  for (char c : s) {
    if (hexDigit(c) < 0) return false;
    number = number * 16 + static_cast<DWORD>(hexDigit(c));
  }
  return true;
}

// A quoted string with \\ and \" escapes; s then follows the closing quote.
bool parseQuoted(std::string_view& s, std::string& out) {
  // A failure can leave s partly consumed and out partly filled; callers give up on the line then.
  if (s.empty() || s.front() != '"') return false;
  s.remove_prefix(1);
  out.clear();
  while (!s.empty()) {
    char c = s.front();
    s.remove_prefix(1);
    if (c == '"') return true;
    if (c == '\\') {
      // Only the two escapes that appendQuoted writes are known. Another character after a
      // backslash, such as the n of \n, makes the string malformed.
      if (s.empty() || (s.front() != '\\' && s.front() != '"')) return false;
      c = s.front();
      s.remove_prefix(1);
    }
    out.push_back(c);
  }
  return false;  // no closing quote
}

// Reads pairs of digits separated by commas, with blanks allowed around the commas. An empty list
// is valid and gives empty data, which is how a value without bytes is stored. A comma after the
// last pair is accepted too.
bool parseHexList(std::string_view s, std::string& out) {
  out.clear();
  skipBlanks(s);
  while (!s.empty()) {
    // Each byte needs exactly two digits: "1,02" fails because the comma stands where the second
    // digit should be.
    if (s.size() < 2 || hexDigit(s[0]) < 0 || hexDigit(s[1]) < 0) return false;
    out.push_back(static_cast<char>(hexDigit(s[0]) * 16 + hexDigit(s[1])));
    s.remove_prefix(2);
    skipBlanks(s);
    if (s.empty()) break;
    if (s.front() != ',') return false;
    s.remove_prefix(1);
    skipBlanks(s);
  }
  return true;
}

// The start of the text decides the type: a quote for REG_SZ, dword: for a number, hex: for
// REG_BINARY, and hex(n): for a type given in hex. The prefixes match in either case. Anything
// else is malformed.
bool parseData(std::string_view s, RegistryValue& value) {
  skipBlanks(s);
  if (!s.empty() && s.front() == '"') {
    std::string text;
    if (!parseQuoted(s, text)) return false;
    skipBlanks(s);
    // Only blanks may follow the closing quote; a comment after a value is not accepted.
    if (!s.empty()) return false;
    value.type = REG_SZ;
    value.data = text;
    // The file leaves out the terminating NUL, but the stored bytes of a string include it: "ab"
    // becomes three bytes.
    value.data.push_back('\0');
    return true;
  }
  if (s.size() >= 6 && strncasecmp(s.data(), "dword:", 6) == 0) {
    s.remove_prefix(6);
    trimTrailingBlanks(s);
    DWORD number = 0;
    if (s.empty() || s.size() > 8 || !parseHexNumber(s, number)) return false;
    value.type = REG_DWORD;
    value.data.assign(4, '\0');
    // Stored low byte first whatever the machine's own order: dword:00000105 becomes 05 01 00 00.
    for (int i = 0; i < 4; ++i) value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return true;
  }
  if (s.size() >= 4 && strncasecmp(s.data(), "hex:", 4) == 0) {
    value.type = REG_BINARY;
    return parseHexList(s.substr(4), value.data);
  }
  if (s.size() >= 4 && strncasecmp(s.data(), "hex(", 4) == 0) {
    s.remove_prefix(4);
    std::size_t close = s.find("):");
    // The type needs one to eight digits. In hex(3):01,02,ff the text after the parenthesis has
    // close at 1, so the type is 3 and the bytes start at position 3.
    if (close == std::string_view::npos || close == 0 || close > 8) return false;
    DWORD type = 0;
    if (!parseHexNumber(s.substr(0, close), type)) return false;
    value.type = type;
    return parseHexList(s.substr(close + 2), value.data);
  }
  return false;
}

// Expects a line that is not empty, since it looks at the first character at once;
// parseRegistryText skips blank lines before calling.
bool parseValueLine(std::string_view line, RegistryValue& value) {
  if (line.front() == '@') {
    value.name.clear();
    line.remove_prefix(1);
  } else if (!parseQuoted(line, value.name)) {
    return false;
  }
  skipBlanks(line);
  if (line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);
  return parseData(line, value);
}

// Splits text into logical lines: LF or CR LF ends a line, and a line whose
// last character is a backslash continues on the next (hex lists are
// written that way; a quoted string always ends in its quote).
std::vector<std::string> logicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Blanks at the start of a continuation line are indentation and are dropped, so the pieces of
    // a hex list join without a gap.
    if (!current.empty()) skipBlanks(raw);
    if (!raw.empty() && raw.back() == '\\') {
      current.append(raw.substr(0, raw.size() - 1));
      // The backslash is dropped and current is kept, so the next line is appended to it.
      continue;
    }
    current.append(raw);
    lines.push_back(std::move(current));
    current.clear();
  }
  // Text that ends in a continued line still yields what was gathered so far.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

// Tells whether a value survives being written as a quoted string. It must end in a NUL, which the
// parser adds back, and hold no other NUL and no line break, which would split the line. The bytes
// of "a", NUL, "b", NUL therefore go out as hex(1):61,00,62,00.
bool fitsQuoted(const RegistryValue& value) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    char c = value.data[i];
    if (c == '\0' || c == '\n' || c == '\r') return false;
  }
  return true;
}

void appendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// write may take only part of the data or be interrupted by a signal, so this goes on from the
// bytes already written. A result of 0 counts as failure, or the loop might not end.
bool writeAll(int fd, const std::string& contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Compares whole paths without regard to case. The pointer goes into the vector, so adding a key
// can invalidate it.
RegistryKey* RegistryHive::findKey(std::string_view path) {
  for (RegistryKey& key : keys) {
    if (equalNoCase(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryKey* RegistryHive::findKey(std::string_view path) const {
  // The cast only lets both overloads share one search; the lookup changes nothing.
  return const_cast<RegistryHive*>(this)->findKey(path);
}

RegistryValue* RegistryHive::findValue(RegistryKey& key, std::string_view name) {
  for (RegistryValue& value : key.values) {
    if (equalNoCase(value.name, name)) return &value;
  }
  return nullptr;
}

const RegistryValue* RegistryHive::findValue(const RegistryKey& key, std::string_view name) {
  return findValue(const_cast<RegistryKey&>(key), name);
}

bool parseRegistryText(std::string_view text, RegistryHive& hive) {
  hive.keys.clear();
  // A UTF-8 byte order mark, as some editors add, is skipped so that the header still matches.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool sawHeader = false;
  RegistryKey* current = nullptr;
  // Each failure leaves through here, so keys parsed before the bad line are discarded as well.
  auto malformed = [&hive] {
    hive.keys.clear();
    return false;
  };
  for (const std::string& stored : logicalLines(text)) {
    std::string_view line = stored;
    skipBlanks(line);
    trimTrailingBlanks(line);
    if (line.empty() || line.front() == ';') continue;
    if (!sawHeader) {
      // The first line that is neither blank nor a comment must be exactly this, in capitals.
      if (line != "REGEDIT4") return malformed();
      sawHeader = true;
      continue;
    }
    if (line.front() == '[') {
      // Deletions ([-key]) are not part of a stored file.
      if (line.size() < 3 || line.back() != ']' || line[1] == '-') return malformed();
      std::string_view path = line.substr(1, line.size() - 2);
      if (path.find_first_of("[]") != std::string_view::npos) return malformed();
      // A section that appears twice continues the first one. current is set anew at every
      // section, so the push_back below cannot leave it pointing at moved elements.
      current = hive.findKey(path);
      if (!current) {
        hive.keys.push_back(RegistryKey{std::string(path), {}});
        current = &hive.keys.back();
      }
      continue;
    }
    RegistryValue value;
    // A value line before the first section has no key to belong to and makes the text malformed.
    if (!current || !parseValueLine(line, value)) return malformed();
    // Where a name is repeated in a key, the last line wins but keeps the position of the first.
    if (RegistryValue* existing = RegistryHive::findValue(*current, value.name)) {
      *existing = std::move(value);
    } else {
      current->values.push_back(std::move(value));
    }
  }
  // Text without a header is malformed, and that includes an empty file.
  return sawHeader ? true : malformed();
}

// Picks the most readable form that keeps the bytes: a number, then a quoted string, then hex.
// Keys and values keep their order, so rewriting a file does not shuffle it.
std::string formatRegistryText(const RegistryHive& hive) {
  std::string out = "REGEDIT4\n";
  char number[16];
  for (const RegistryKey& key : hive.keys) {
    out += "\n[";
    out += key.path;
    out += "]\n";
    for (const RegistryValue& value : key.values) {
      if (value.name.empty()) {
        out.push_back('@');
      } else {
        appendQuoted(out, value.name);
      }
      out.push_back('=');
      if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD n = 0;
        // Bytes 05 01 00 00 are gathered from the last to the first into 0x00000105. The cast
        // keeps a byte of 0x80 or more from turning negative and spoiling the upper bits.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[i]);
        std::snprintf(number, sizeof number, "dword:%08x", n);
        out += number;
      } else if (fitsQuoted(value)) {
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
      } else {
        if (value.type == REG_BINARY) {
          out += "hex:";
        } else {
          // The type goes into the prefix. This also serves a REG_DWORD whose data is not four
          // bytes long, as a file may hold.
          std::snprintf(number, sizeof number, "hex(%x):", value.type);
          out += number;
        }
        for (std::size_t i = 0; i < value.data.size(); ++i) {
          std::snprintf(number, sizeof number, i ? ",%02x" : "%02x", static_cast<unsigned char>(value.data[i]));
          out += number;
        }
      }
      out.push_back('\n');
    }
  }
  return out;
}

RegistryFileState readRegistryFile(const std::string& path, RegistryHive& hive) {
  hive.keys.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a file that does not exist is Missing. One that cannot be opened for another reason, such
  // as its permissions, counts as Malformed, so a writer does not take it for an empty registry.
  if (fd < 0) return errno == ENOENT ? RegistryFileState::Missing : RegistryFileState::Malformed;
  struct stat info {};
  std::string text;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::size_t>(info.st_size) <= kMaxRegistryFileSize;
  if (ok) {
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      // Checked again while reading, because the file may have grown since fstat.
      if (text.size() > kMaxRegistryFileSize) {
        ok = false;
        break;
      }
    }
  }
  ::close(fd);
  if (!ok || !parseRegistryText(text, hive)) return RegistryFileState::Malformed;
  return RegistryFileState::Read;
}

// Reads one link per round and stops at the first name that is not a link. A link to a file that
// does not exist yet gives the missing name, so a write creates the target and keeps the link.
std::string followSymbolicLinks(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows; a loop ends with the last one.
  for (int depth = 0; depth < 40; depth++) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    // Some file systems report a size of 0 for a link; a larger buffer is used then.
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
    ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length <= 0) break;
    link.resize(static_cast<std::size_t>(length));
    std::size_t slash = target.find_last_of('/');
    // A relative link counts from the folder that holds it: /a/x.reg pointing to y.reg becomes
    // /a/y.reg.
    if (link[0] != '/' && slash != std::string::npos) link = target.substr(0, slash + 1) + link;
    target = link;
  }
  return target;
}

bool replaceFileAtomically(const std::string& linkOrPath, const std::string& contents,
                           bool (*beforeRename)(const std::string& temporaryPath)) {
  // A link is kept: its target is the file replaced, from beside it.
  const std::string path = followSymbolicLinks(linkOrPath);
  // The process id and the counter keep temporary names apart, both between processes and between
  // calls in this one.
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(getpid()), counter++);
  std::string temporary = path + suffix;
  // O_EXCL refuses a name that already exists instead of writing into it, and 0600 lets only the
  // user read the settings.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The data must reach the disk before the rename does, or a crash could leave the final name on
  // an incomplete file.
  bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even after a failed write; its own error
  // counts as well.
  ok = ::close(fd) == 0 && ok;
  if (ok && beforeRename && !beforeRename(temporary)) return false;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  // Flushing the folder makes the rename itself last through a crash. The new file is already in
  // place by now, so a failure here does not fail the call.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Empty when no configuration folder is known; registryFilePath passes that on, and callers test
// for it before touching the disk.
std::string registryFolder() {
  std::string config = configFolder();
  return config.empty() ? std::string() : config + "/horizon-demo";
}

std::string registryFilePath() {
  std::string folder = registryFolder();
  return folder.empty() ? std::string() : folder + "/registry.reg";
}

}  // namespace win32
