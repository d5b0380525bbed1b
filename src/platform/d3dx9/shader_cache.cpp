#include "platform/d3dx9/shader_cache.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace d3dx9 {
namespace {

constexpr char kMagic[8] = {'H', 'D', 'S', 'H', 'C', 'A', '0', '1'};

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

bool readLength(const std::string& in, std::size_t& at, std::uint64_t& value) {
  if (in.size() - at < 8) return false;
  value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += 8;
  return true;
}

}  // namespace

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
  if (entry.size() < sizeof kMagic + 24 || std::memcmp(entry.data(), kMagic, sizeof kMagic) != 0) return false;
  std::uint64_t sum = fnv1a(entry.substr(0, entry.size() - 8));
  std::size_t end = entry.size() - 8;
  if (!readLength(entry, end, checksum) || checksum != sum) return false;
  std::string expected = keyBytes(key);
  if (!readLength(entry, at, keyLength) || keyLength != expected.size() || entry.size() - at < keyLength ||
      entry.compare(at, keyLength, expected) != 0)
    return false;
  at += keyLength;
  if (!readLength(entry, at, outcomeLength) || outcomeLength != entry.size() - 8 - at) return false;
  return decodeOutcome(entry.substr(at, outcomeLength), outcome) && outcome.compiled;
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
  appendLength(entry, fnv1a(entry));

  static std::atomic<unsigned> serial{0};
  std::string path = entryPath(key);
  std::string temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
  int writeError = errno;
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

}  // namespace d3dx9
