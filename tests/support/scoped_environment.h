// An environment variable set for one scope and restored (or removed) after.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      // Copied, because the setenv below may invalidate the pointer getenv returned.
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a literal does.
  const char* name_;
  // Tells a variable that was unset from one that was set but empty.
  bool had_ = false;
  std::string old_;
};
