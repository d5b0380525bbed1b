/*
 * Turns translation requests and outcomes into flat byte strings and back. The encode functions
 * append fields through a Writer and the decode functions pull them through a Reader in the same
 * order, so a field added, moved or removed on one side must change the same way on the other. A
 * leading tag tells the two messages apart, and decoding succeeds only when the last field ends
 * exactly at the last byte.
 */
#include "platform/d3dx9/translation_wire.h"

#include <cstdint>
#include <cstring>

namespace d3dx9 {
namespace {

// Little-endian 32-bit numbers and length-prefixed texts.
class Writer {
 public:
  void number(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((value >> shift) & 0xFF);
  }
  void text(const std::string& value) {
    number(static_cast<std::uint32_t>(value.size()));
    bytes_ += value;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; once anything is missing every read fails.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool number(std::uint32_t& value) {
    // at_ never passes the end, so the subtraction cannot wrap. With 3 bytes left the read fails,
    // and ok_ then stays false, so a later read that would fit still returns false.
    if (bytes_.size() - at_ < 4) return ok_ = false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return ok_;
  }
  bool text(std::string& value) {
    std::uint32_t size = 0;
    // The length is compared with what is left rather than added to at_, so a huge length cannot
    // overflow the check, and no text is copied before it passes.
    if (!number(size) || bytes_.size() - at_ < size) return ok_ = false;
    value.assign(bytes_, at_, size);
    at_ += size;
    return ok_;
  }
  template <class T>
  bool value(T& out) {
    std::uint32_t n = 0;
    if (!number(n)) return false;
    out = static_cast<T>(n);
    return true;
  }
  // Everything read, nothing left over.
  bool whole() const { return ok_ && at_ == bytes_.size(); }

 private:
  // Held by reference, so the string must outlive the Reader, as the decode functions' parameter
  // does.
  const std::string& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Written low byte first, 0x51524448 becomes the bytes 48 44 52 51, which is why the letters read
// in order at the start of the message.
constexpr std::uint32_t kRequestTag = 0x51524448;  // "HDRQ"
constexpr std::uint32_t kOutcomeTag = 0x4F524448;  // "HDRO"
// A constant table larger than this is not one the translator made.
constexpr std::uint32_t kMaxConstants = 1u << 16;

}  // namespace

std::string encodeRequest(const std::string& source, const HlslOptions& options) {
  Writer w;
  w.number(kRequestTag);
  w.text(source);
  w.text(options.entryPoint);
  w.number(options.profile.stage);
  w.number(static_cast<std::uint32_t>(options.profile.major));
  w.number(static_cast<std::uint32_t>(options.profile.minor));
  w.number(options.rowMajorMatrices ? 1 : 0);
  w.number(options.flags);
  w.number(static_cast<std::uint32_t>(options.defines.size()));
  for (const auto& [name, value] : options.defines) {
    w.text(name);
    w.text(value);
  }
  return w.take();
}

bool decodeRequest(const std::string& bytes, std::string& source, HlslOptions& options) {
  Reader r(bytes);
  std::uint32_t tag = 0, rowMajor = 0, defines = 0;
  options = HlslOptions{};
  // Each define takes at least 8 bytes, its two length prefixes, so a count above the total byte
  // count cannot be real and is refused before the loop. On false, source and options may already
  // be partly filled.
  if (!r.number(tag) || tag != kRequestTag || !r.text(source) || !r.text(options.entryPoint) ||
      !r.value(options.profile.stage) || !r.value(options.profile.major) || !r.value(options.profile.minor) ||
      !r.number(rowMajor) || !r.value(options.flags) || !r.number(defines) || defines > bytes.size())
    return false;
  options.rowMajorMatrices = rowMajor != 0;
  for (std::uint32_t i = 0; i < defines; ++i) {
    std::string name, value;
    if (!r.text(name) || !r.text(value)) return false;
    options.defines.emplace_back(std::move(name), std::move(value));
  }
  return r.whole();
}

std::string encodeOutcome(const TranslationOutcome& outcome) {
  Writer w;
  w.number(kOutcomeTag);
  w.number(outcome.compiled ? 1 : 0);
  w.text(outcome.errors);
  w.text(outcome.shader.glsl);
  const ConstantTableData& table = outcome.shader.constants;
  w.number(table.stage);
  w.number(table.version);
  w.number(static_cast<std::uint32_t>(table.constants.size()));
  for (const ConstantInfo& c : table.constants) {
    w.text(c.name);
    w.number(static_cast<std::uint32_t>(c.registerSet));
    w.number(c.registerIndex);
    w.number(c.registerCount);
    w.number(static_cast<std::uint32_t>(c.parameterClass));
    w.number(static_cast<std::uint32_t>(c.type));
    w.number(c.rows);
    w.number(c.columns);
    w.number(c.elements);
  }
  return w.take();
}

bool decodeOutcome(const std::string& bytes, TranslationOutcome& outcome) {
  Reader r(bytes);
  std::uint32_t tag = 0, compiled = 0, count = 0;
  outcome = TranslationOutcome{};
  ConstantTableData& table = outcome.shader.constants;
  if (!r.number(tag) || tag != kOutcomeTag || !r.number(compiled) || !r.text(outcome.errors) ||
      !r.text(outcome.shader.glsl) || !r.value(table.stage) || !r.value(table.version) || !r.number(count) ||
      count > kMaxConstants)
    return false;
  outcome.compiled = compiled != 0;
  // This allocates before any constant is read, which is why the count is capped first: 65536
  // passes, 65537 is refused.
  table.constants.resize(count);
  for (ConstantInfo& c : table.constants) {
    if (!r.text(c.name) || !r.value(c.registerSet) || !r.value(c.registerIndex) || !r.value(c.registerCount) ||
        !r.value(c.parameterClass) || !r.value(c.type) || !r.value(c.rows) || !r.value(c.columns) ||
        !r.value(c.elements))
      return false;
  }
  return r.whole();
}

}  // namespace d3dx9
