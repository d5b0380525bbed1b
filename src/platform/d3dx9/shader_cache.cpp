/*
 * Stores translation outcomes in one folder and finds them again by key. store() and load() share
 * one layout and both take the file name from entryPath(), which hashes the version and the key
 * together. load() checks magic, checksum, key and lengths before it decodes, and a mismatch is
 * simply a miss. The modification time that load() renews is what prune() judges and orders
 * entries by. The object itself holds only the folder and the version; the state is in the files.
 */
#include "platform/d3dx9/shader_cache.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace d3dx9 {
namespace {

constexpr char kMagic[8] = {'H', 'D', 'S', 'H', 'C', 'A', '0', '1'};
constexpr char kPrefix[] = "shader-";
constexpr char kSuffix[] = ".cache";
constexpr char kTemporary[] = ".tmp.";
// sizeof counts the terminating zero of each array, hence the - 1: 7 + 32 + 6 = 45 characters.
constexpr std::size_t kEntryNameLength = sizeof kPrefix - 1 + 32 + sizeof kSuffix - 1;
// A used entry's time is renewed once it is this old, so that reading the
// cache seldom writes to the folder.
constexpr std::chrono::hours kRenewAfter{24};
// No writer takes this long: a temporary this old was left by one that
// ended before it could rename it.
constexpr std::chrono::hours kAbandonedAfter{1};

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void appendLength(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Needs at <= in.size(), since the subtraction is unsigned. On success at moves past the 8 bytes;
// on failure it stays.
bool readLength(const std::string& in, std::size_t& at, std::uint64_t& value) {
  if (in.size() - at < 8) return false;
  value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += 8;
  return true;
}

// The file names this cache writes: "shader-", 32 hexadecimal digits and
// ".cache"; a temporary has ".tmp." and more after that.
bool startsWithEntryName(const std::string& name) {
  if (name.size() < kEntryNameLength || name.compare(0, sizeof kPrefix - 1, kPrefix) != 0 ||
      name.compare(kEntryNameLength - (sizeof kSuffix - 1), sizeof kSuffix - 1, kSuffix) != 0)
    return false;
  for (std::size_t i = sizeof kPrefix - 1; i < kEntryNameLength - (sizeof kSuffix - 1); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool isEntryName(const std::string& name) {
  return name.size() == kEntryNameLength && startsWithEntryName(name);
}

bool isTemporaryName(const std::string& name) {
  // startsWithEntryName() comes first: it proves that the name has at least 45 characters, and
  // compare() throws when its position lies beyond the end.
  return startsWithEntryName(name) && name.compare(kEntryNameLength, sizeof kTemporary - 1, kTemporary) == 0;
}

}  // namespace

// The version's length in front keeps the boundary clear: version "1" with key "2x" and version
// "12" with key "x" would otherwise give the same bytes.
std::string ShaderCache::keyBytes(const std::string& key) const {
  std::string bytes;
  appendLength(bytes, version_.size());
  bytes += version_;
  bytes += key;
  return bytes;
}

std::string ShaderCache::entryPath(const std::string& key) const {
  std::string bytes = keyBytes(key);
  char name[64];
  // Two differently seeded hashes: 128 bits make a shared name unlikely,
  // and a shared name only costs a translation.
  std::snprintf(name, sizeof name, "shader-%016llx%016llx.cache", static_cast<unsigned long long>(fnv1a(bytes)),
                static_cast<unsigned long long>(fnv1a(bytes, 0x84222325cbf29ce4ull)));
  return folder_ + "/" + name;
}

bool ShaderCache::load(const std::string& key, TranslationOutcome& outcome) const {
  std::ifstream file(entryPath(key), std::ios::binary);
  if (!file) return false;
  std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // magic, key length, key, outcome length, outcome, checksum of all before
  std::size_t at = sizeof kMagic;
  std::uint64_t keyLength = 0, outcomeLength = 0, checksum = 0;
  // The smallest entry is 32 bytes: 8 of magic and three 8-byte numbers. This check must come
  // first, as the subtractions below rely on it.
  if (entry.size() < sizeof kMagic + 24 || std::memcmp(entry.data(), kMagic, sizeof kMagic) != 0) return false;
  std::uint64_t sum = fnv1a(entry.substr(0, entry.size() - 8));
  std::size_t end = entry.size() - 8;
  if (!readLength(entry, end, checksum) || checksum != sum) return false;
  std::string expected = keyBytes(key);
  if (!readLength(entry, at, keyLength) || keyLength != expected.size() || entry.size() - at < keyLength ||
      entry.compare(at, keyLength, expected) != 0)
    return false;
  at += keyLength;
  // The outcome must fill exactly what lies between its length and the checksum; more or fewer
  // bytes refuse the entry.
  if (!readLength(entry, at, outcomeLength) || outcomeLength != entry.size() - 8 - at) return false;
  // An outcome that did not compile counts as a miss even when it is stored intact.
  if (!decodeOutcome(entry.substr(at, outcomeLength), outcome) || !outcome.compiled) return false;
  // Marked as used; a folder that cannot be written keeps the old time.
  std::error_code error;
  auto now = std::filesystem::file_time_type::clock::now();
  auto written = std::filesystem::last_write_time(entryPath(key), error);
  if (!error && now - written > kRenewAfter) std::filesystem::last_write_time(entryPath(key), now, error);
  return true;
}

bool ShaderCache::store(const std::string& key, const TranslationOutcome& outcome, std::string& reason) const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    reason = error.message();
    return false;
  }
  std::string expected = keyBytes(key), encoded = encodeOutcome(outcome);
  std::string entry(kMagic, sizeof kMagic);
  appendLength(entry, expected.size());
  entry += expected;
  appendLength(entry, encoded.size());
  entry += encoded;
  // The argument is computed before anything is appended, so the checksum covers all earlier bytes
  // and not itself.
  appendLength(entry, fnv1a(entry));

  static std::atomic<unsigned> serial{0};
  std::string path = entryPath(key);
  // Process id and serial keep writers apart: two processes, or two threads of one, do not write
  // to the same temporary.
  std::string temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
  // Kept now, because fclose() and remove() may change errno before the reason is written.
  int writeError = errno;
  // Buffered bytes may reach the file only at fclose(), so a full disk can show up here first.
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) writeError = errno;
  std::remove(temporary.c_str());
  reason = std::strerror(writeError);
  return false;
}

void ShaderCache::prune(const ShaderCacheLimits& limits) const {
  namespace fs = std::filesystem;
  struct Entry {
    fs::path path;
    fs::file_time_type used;
    std::uintmax_t bytes;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  const auto now = fs::file_time_type::clock::now();
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    bool temporary = isTemporaryName(name);
    if (!temporary && !isEntryName(name)) continue;
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    Entry entry{it->path(), it->last_write_time(statError), it->file_size(statError)};
    if (statError) continue;
    std::error_code removeError;
    // A temporary is either removed by age or left alone; it does not count towards the total.
    if (now - entry.used > (temporary ? kAbandonedAfter : limits.unusedFor)) {
      fs::remove(entry.path, removeError);
    } else if (!temporary) {
      total += entry.bytes;
      entries.push_back(entry);
    }
  }
  if (total <= limits.totalBytes) return;
  // Oldest use first. With 10 MB in total, a bound of 8 MB and oldest entries of 1 MB each, two
  // are removed and the loop stops at 8.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& entry : entries) {
    if (total <= limits.totalBytes) break;
    std::error_code removeError;
    if (fs::remove(entry.path, removeError)) total -= entry.bytes;
  }
}

}  // namespace d3dx9
