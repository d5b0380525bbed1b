// The demo's own key actions and console commands, through the
// framework's extension points.
#include <strings.h>

#include "demo/shadow_demo.h"
#include "util/tokenizer.h"

namespace {

// The indices of the actions the constructor adds to keyActions.
enum DemoAction { ACTION_NEXT_VIEW, ACTION_PREVIOUS_VIEW, ACTION_PASS_TIMINGS, ACTION_SHADOW_MODE };

// Count is used as the number of views, so the views must be numbered from 0 without gaps and
// Count must stay last.
constexpr int kViewCount = static_cast<int>(DemoView::Count);

DemoView viewAfter(DemoView view, int step) {
  // Adding kViewCount keeps the sum from going negative when stepping back from the first view:
  // with five views, (0 - 1 + 5) % 5 is 4, where -1 % 5 would be -1.
  int index = (static_cast<int>(view) + step + kViewCount) % kViewCount;
  return static_cast<DemoView>(index);
}

// Every choice on a line of its own, the current one marked.
template <typename Choice>
void appendChoices(TextBuffer& reply, Choice current, const char* (*nameOf)(Choice)) {
  const int count = static_cast<int>(Choice::Count);
  for (int i = 0; i < count; i++) {
    const Choice choice = static_cast<Choice>(i);
    reply.append(choice == current ? "* " : "  ");
    reply.append(nameOf(choice));
    if (i + 1 < count) reply.append("\n");
  }
}

constexpr int kModeCount = static_cast<int>(SelfShadowMode::Count);

}  // namespace

void ShadowDemo::onKeyAction(int index) {
  switch (index) {
    case ACTION_NEXT_VIEW:
      setView(viewAfter(currentView(), 1));
      break;
    case ACTION_PREVIOUS_VIEW:
      setView(viewAfter(currentView(), -1));
      break;
    case ACTION_PASS_TIMINGS:
      showPassTimings = !showPassTimings;
      break;
    case ACTION_SHADOW_MODE:
      // A mode that cannot be had (its maps failed) is passed over.
      for (int step = 1; step < kModeCount; step++) {
        // Tries each of the other modes once, in order after the current one. The current mode is
        // read again at each step, so this relies on a refused setShadowMode leaving it as it was.
        int next = (static_cast<int>(currentShadowMode()) + step) % kModeCount;
        if (setShadowMode(static_cast<SelfShadowMode>(next))) break;
      }
      break;
    default:
      break;
  }
}

// Returns true for a command it knows even when the argument is wrong, with the explanation in
// reply. False leaves reply untouched for an unknown name, but comes with a message when timings
// lacks its argument.
bool ShadowDemo::executeApplicationCommand(const char* name, Tokenizer& arguments, TextBuffer& reply) {
  if (strcasecmp(name, "view") == 0) {
    const char* viewName = arguments.getToken(isWordChar);
    if (viewName == nullptr) {
      appendChoices(reply, currentView(), demoViewName);
      return true;
    }
    DemoView found;
    if (findDemoView(viewName, &found)) {
      setView(found);
      return true;
    }
    reply.append("Unknown view \"");
    reply.append(viewName);
    reply.append("\"; the views are:\n");
    appendChoices(reply, currentView(), demoViewName);
    return true;
  }
  if (strcasecmp(name, "shadows") == 0) {
    const char* modeName = arguments.getToken(isWordChar);
    if (modeName == nullptr) {
      appendChoices(reply, currentShadowMode(), selfShadowModeName);
      return true;
    }
    SelfShadowMode found;
    // Two different refusals: an unknown name gets the list of modes, while a known mode whose
    // maps cannot be made gets the reason. found is read only after the name was recognised.
    if (!findSelfShadowMode(modeName, &found)) {
      reply.append("Unknown self-shadowing mode \"");
      reply.append(modeName);
      reply.append("\"; the modes are:\n");
      appendChoices(reply, currentShadowMode(), selfShadowModeName);
    } else if (!setShadowMode(found)) {
      reply.append("The far-only horizon maps could not be made; the mode stays ");
      reply.append(selfShadowModeName(currentShadowMode()));
    }
    return true;
  }
  if (strcasecmp(name, "timings") == 0) {
    const char* state = arguments.getToken(isWordChar);
    if (state == nullptr) {
      // Without a word, view and shadows list their choices; timings has no list, so a missing
      // word counts as a failed command.
      reply.assign("Too few arguments");
      return false;
    }
    if (strcasecmp(state, "on") == 0 || strcasecmp(state, "off") == 0) {
      showPassTimings = strcasecmp(state, "on") == 0;
    } else {
      reply.append("Say timings on or timings off");
    }
    return true;
  }
  return false;
}
