/*
 * Derives a string that tells one build of a file from another. It goes from the ELF header to the
 * program headers and on to the note segments, and returns the build ID note's bytes as hex. An
 * empty result from that search sends fileBuildId on to the file's size and modification time.
 */
#include "platform/d3dx9/build_id.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace d3dx9 {
namespace {

// The build ID in the program headers' notes of a 64-bit ELF file.
std::string elfNoteBuildId(std::ifstream& file) {
  Elf64_Ehdr header{};
  // The entry size has to match because the program headers are read straight into an array of
  // Elf64_Phdr, and the limit of 256 bounds that array.
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 256)
    return std::string();
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!file.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr))))
    return std::string();
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type != PT_NOTE || segment.p_filesz > (1u << 16)) continue;
    std::vector<unsigned char> notes(segment.p_filesz);
    file.seekg(static_cast<std::streamoff>(segment.p_offset));
    if (!file.read(reinterpret_cast<char*>(notes.data()), static_cast<std::streamsize>(notes.size()))) continue;
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
      Elf64_Nhdr note{};
      std::memcpy(&note, notes.data() + at, sizeof note);
      std::size_t name = at + sizeof note;
      // Name and descriptor are each padded to four bytes: a note at 0 with a 4-byte name and a
      // 20-byte descriptor has its name at 12, its descriptor at 16 and the next note at 36.
      std::size_t desc = name + ((note.n_namesz + 3u) & ~3u);
      std::size_t next = desc + ((note.n_descsz + 3u) & ~3u);
      if (next > notes.size()) break;
      // The name size of 4 includes the NUL after "GNU", and the comparison covers it too.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          std::memcmp(notes.data() + name, "GNU", 4) == 0) {
        std::string hex;
        // Room for two hex digits and the NUL that snprintf adds.
        char digits[3];
        for (std::size_t i = 0; i < note.n_descsz; ++i) {
          std::snprintf(digits, sizeof digits, "%02x", notes[desc + i]);
          hex += digits;
        }
        return hex;
      }
      at = next;
    }
  }
  return std::string();
}

}  // namespace

std::string fileBuildId(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::string();
  std::string id = elfNoteBuildId(file);
  if (!id.empty()) return id;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::string();
  // The nanoseconds help to tell apart files of equal size written within the same second.
  return std::to_string(info.st_size) + "-" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace d3dx9
