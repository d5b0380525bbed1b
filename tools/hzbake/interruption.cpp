#include "tools/hzbake/interruption.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// SIGUSR1 is the destructor's word to the watching thread.
sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&set, s);
  return set;
}

// "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

Interruption::Interruption(int writers, std::function<void()> stopOutput)
    : writing_(size_t(writers)), watches_(size_t(writers)), stopOutput_(std::move(stopOutput)) {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  for (int i = 0; i < writers; ++i) {
    WriteWatch& w = watches_[size_t(i)];
    w.commit = &commit_;
    w.started = [this, i](const std::string& temporary) {
      std::lock_guard<std::mutex> lock(commit_);
      writing_[size_t(i)] = temporary;
      // Made here, under the lock, so that an interruption finds every
      // temporary file it must remove; the writer then opens it again.
      const int made = open(temporary.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
      if (made >= 0) close(made);
    };
    w.ended = [this, i](bool renamed) {
      std::string& temporary = writing_[size_t(i)];
      if (renamed) kept_.push_back(temporary.substr(0, temporary.size() - std::string(".partial").size()));
      temporary.clear();
    };
  }
  watcher_ = std::thread([this] { watch(); });
}

Interruption::~Interruption() {
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), SIGUSR1);
  watcher_.join();
}

void Interruption::watch() {
  const sigset_t set = watchedSignals();
  int signal = 0;
  while (sigwait(&set, &signal) == 0) {
    if (signal != SIGUSR1) reportAndEnd(signal);
    else if (stopping_) return;  // another's SIGUSR1 is ignored
  }
}

void Interruption::reportAndEnd(int signal) {
  commit_.lock();  // never given back: the process ends here
  if (stopOutput_) stopOutput_();
  std::vector<std::string> removed;
  for (const std::string& temporary : writing_) {
    if (!temporary.empty() && unlink(temporary.c_str()) == 0) removed.push_back(temporary);
  }
  std::string text = "hzbake: interrupted; ";
  if (kept_.empty()) {
    text += "no output was finished";
  } else if (kept_.size() <= 5) {
    text += "kept the finished " + listed(kept_);
  } else {
    text += "kept the " + std::to_string(kept_.size()) + " finished outputs";
  }
  text += removed.empty() ? "; nothing unfinished to remove" : "; removed the unfinished " + listed(removed);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);

  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // were the signal's action not to end the process
}
