// Tasks an application's update returns: nothing, focusing a text input by id, a
// message to feed back, or several of these; mapped like elements. UI thread.
#pragma once

#include <any>
#include <string>
#include <type_traits>
#include <vector>

namespace guikit {

struct TaskAction {
  enum class Kind : unsigned char { Focus, Message };
  Kind kind = Kind::Focus;
  std::string id;    // Focus: the text input to focus (all others lose focus)
  std::any message;  // Message: fed to update after the view is rebuilt
};

template <class M>
class Task {
 public:
  static Task none() { return {}; }
  static Task focus(std::string id) {
    Task t;
    t.actions_.push_back({TaskAction::Kind::Focus, std::move(id), {}});
    return t;
  }
  static Task done(M message) {
    Task t;
    t.actions_.push_back({TaskAction::Kind::Message, {}, std::any(std::move(message))});
    return t;
  }
  static Task batch(std::vector<Task> tasks) {
    Task t;
    for (Task& each : tasks)
      for (TaskAction& a : each.actions_) t.actions_.push_back(std::move(a));
    return t;
  }
  template <class F>
  auto map(F f) && -> Task<std::invoke_result_t<F, M>> {
    Task<std::invoke_result_t<F, M>> out;
    for (TaskAction& a : actions_) {
      if (a.kind == TaskAction::Kind::Message)
        a.message = std::any(f(std::any_cast<M&&>(std::move(a.message))));
      out.actions().push_back(std::move(a));
    }
    return out;
  }
  std::vector<TaskAction>& actions() { return actions_; }
  bool is_none() const { return actions_.empty(); }

 private:
  std::vector<TaskAction> actions_;
};

}  // namespace guikit
