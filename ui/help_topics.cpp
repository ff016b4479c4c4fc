// Help topics: the current topic and its stack.
#include "ui/help_topics.h"

#include "ui/state.h"

namespace orx {

// Holds the current topic in s.help above a stack of those it replaced, so nested screens unwind
// in reverse order.
int help_topic(const UiState& s) { return s.help.topic; }

void set_help_topic(UiState& s, int topic) { s.help.topic = topic; }

void push_help_topic(UiState& s, int topic) {
  s.help.saved.push_back(s.help.topic);
  s.help.topic = topic;
}

int pop_help_topic(UiState& s) {
  // Calling back() or pop_back() on an empty vector is undefined, hence the test.
  if (!s.help.saved.empty()) {
    s.help.topic = s.help.saved.back();
    s.help.saved.pop_back();
  }
  return s.help.topic;
}

HelpTopicScope::HelpTopicScope(UiState& s, int topic) : s_(s) { push_help_topic(s, topic); }
HelpTopicScope::~HelpTopicScope() { pop_help_topic(s_); }

}  // namespace orx
