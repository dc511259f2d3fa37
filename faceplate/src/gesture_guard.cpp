#include "faceplate/gesture_guard.hpp"

#include "faceplate/param_message.hpp"

#include <utility>
#include <vector>

namespace faceplate {

namespace {

// Tree states are destroyed inside the toolkit's rebuild, where no message list exists;
// the parameters wait here for the editor's next update.
std::vector<plugkit::ParamRef>& abandoned() {
  thread_local std::vector<plugkit::ParamRef> list;
  return list;
}

}  // namespace

GestureGuard::GestureGuard(GestureGuard&& other) noexcept
    : param_(std::exchange(other.param_, std::nullopt)) {}

GestureGuard& GestureGuard::operator=(GestureGuard&& other) noexcept {
  if (this != &other) {
    abandon();
    param_ = std::exchange(other.param_, std::nullopt);
  }
  return *this;
}

GestureGuard::~GestureGuard() {
  abandon();
}

void GestureGuard::open(plugkit::ParamRef param) {
  if (param_ && !(*param_ == param)) abandon();
  param_ = param;
}

void GestureGuard::abandon() {
  if (!param_) return;
  abandoned().push_back(*param_);
  param_.reset();
}

std::vector<plugkit::ParamRef> take_abandoned_gestures() {
  return std::exchange(abandoned(), {});
}

void end_abandoned_gestures(plugkit::GuiContext& context) {
  // Taken out first: ending a gesture may run code that abandons another.
  const std::vector<plugkit::ParamRef> list = take_abandoned_gestures();
  for (const plugkit::ParamRef& param : list)
    apply_param_message(context, ParamMessage::end(param));
}

}  // namespace faceplate
