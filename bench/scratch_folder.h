// A temporary folder for a benchmark's files that is removed however the
// run ends. The work runs in a child process of its own process group,
// which this process waits for (and for anything the child started, as
// their subreaper); SIGINT, SIGTERM and SIGHUP are passed on to that group.
// When all of them have ended the folder is removed with everything in it,
// and an interrupted run says so on standard error and ends by its signal.
#pragma once

#include <functional>
#include <string>

// Makes the folder under the system's temporary folder (TMPDIR) with the
// name prefix, runs work(folder) in the child and returns its status
// (1 when the folder cannot be made or the child not started).
int runInScratchFolder(const std::string& program, const std::string& prefix,
                       const std::function<int(const std::string& folder)>& work);
