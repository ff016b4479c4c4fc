// Help topics: the current help topic and the stack of the screens' topics.
//
// Every screen pushes its own topic on entry and pops it on every exit path,
// so F1 always shows the topic of the screen on top.  The help viewer that
// shows a topic's text is a desk utility; it reads the current topic here
// and puts it back when it closes.
#pragma once

#include <vector>

namespace orx {

struct UiState;

// UiState::help.
struct HelpTopics {
  int topic = 0;            // the current topic
  std::vector<int> saved;   // the stack: the topics current before each push
};

// The current topic.
int help_topic(const UiState& s);
// Sets the current topic without touching the stack (start-up does this).
void set_help_topic(UiState& s, int topic);

// Saves the current topic on the stack and makes topic current.
void push_help_topic(UiState& s, int topic);

// Makes the topic saved by the last push current again and returns it.  An
// empty stack (an unpaired pop) leaves the current topic as it is and
// returns it.
int pop_help_topic(UiState& s);

// Pushes topic for as long as the object lives: the pop of every exit path.
class HelpTopicScope {
 public:
  HelpTopicScope(UiState& s, int topic);
  ~HelpTopicScope();
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  UiState& s_;
};

}  // namespace orx
