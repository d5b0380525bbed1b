// The shader translator program: answers translation requests (see
// isolated_call.h and translation_wire.h) on its standard streams, one
// after another, until its input ends.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "platform/d3dx9/isolated_call.h"
#include "platform/d3dx9/translate_hlsl.h"
#include "platform/d3dx9/translation_wire.h"

int main() {
  // Ends with the program it serves, also one killed outright.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 1;
  bool served = d3dx9::serveIsolatedCalls([](const std::string& request, std::string& reply) {
    std::string source;
    d3dx9::HlslOptions options;
    d3dx9::TranslationOutcome outcome;
    if (!d3dx9::decodeRequest(request, source, options)) {
      outcome.errors = "error: the translator was sent a damaged request\n";
    } else {
      outcome.compiled = d3dx9::translateHlsl(source, options, outcome.shader, outcome.errors);
    }
    reply = d3dx9::encodeOutcome(outcome);
  });
  // Nothing to tidy: the process ends here.
  _exit(served ? 0 : 1);
}
