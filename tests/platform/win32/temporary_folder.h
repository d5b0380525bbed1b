// A fresh folder for one test, removed with everything in it afterwards, and
// environment variables set for the test's duration.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The object stands for the directory itself: the destructor deletes by path, so paths taken from
// it are useful only while it lives.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hd-win32-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, which is why it gets the string's writable
    // buffer. The result is copied before that buffer goes away.
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    // The error_code overloads report instead of throwing; an exception leaving a destructor would
    // end the test program.
    std::error_code ignored;
    // A test may have taken away its own access to the folder; without owner rights its entries
    // could not be listed or removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Scopes for the same variable may nest, since destruction in reverse order brings back each
// earlier value in turn.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      // Copied at once, because the pointer from getenv may not survive the setenv below.
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  // Tells a variable that was unset from one set to an empty string, so each returns to its own
  // state.
  bool had_ = false;
  std::string old_;
};

inline std::string readWholeFile(const std::string& path) {
  // A file that cannot be opened yields an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeWholeFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // caller's next line. Existing contents are replaced.
  std::ofstream(path, std::ios::binary) << text;
}
