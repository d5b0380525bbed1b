// The programs the demo starts itself (the message box, the shader
// translator) live beside it in the run tree and, installed, in a folder of
// the package's own under libexec.
#pragma once

#include <string>

// The helper program called name: the one beside the running executable,
// else the installed one (libexec/horizon-demo beside the executable's bin
// folder), else builtPath, the copy the build made (for the tests).
std::string helperProgram(const std::string& name, const std::string& builtPath);
