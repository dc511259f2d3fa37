/*
 * Runs the interface between the platform's events and the application's hooks. An event goes
 * through dispatch() to the overlay, then to the widgets and the filters; the messages they leave
 * are handed to process(), which updates the application, rebuilds the view and runs the resulting
 * tasks until no message is left. Along the way the runtime gathers what needs redrawing: the
 * whole frame, some areas, or a frame at a later time. The element, its state tree and its layout
 * node describe one view and are replaced together in rebuild().
 */
#include "guikit/runtime.hpp"

namespace guikit {

namespace {

// Gives a focusable widget the focus when its id matches, takes it away otherwise.
class FocusOperation final : public Operation {
 public:
  // Keeps a reference, so the string must outlive the operation.
  explicit FocusOperation(const std::string& id) : id_(id) {}
  void focusable(bool& focused, const std::string& id) override {
    // A widget without an id never matches, even when the wanted id is empty too.
    focused = !id.empty() && id == id_;
    found_ = found_ || focused;
  }
  bool found() const { return found_; }

 private:
  const std::string& id_;
  bool found_ = false;
};

constexpr std::size_t k_max_redraw_areas = 64;

// Wheel and key presses count as well, despite the name. Releases and moves do not, so a widget
// below an overlay still learns that its drag has ended.
bool is_pointer_press(const Event& e) {
  return e.kind == EventKind::ButtonPressed || e.kind == EventKind::FingerPressed ||
         e.kind == EventKind::WheelScrolled || e.kind == EventKind::KeyPressed;
}

}  // namespace

RuntimeCore::RuntimeCore(Hooks hooks, Size window, const Platform& platform)
    : hooks_(std::move(hooks)), window_(window), platform_(platform) {
  rebuild();
  filters_ = hooks_.subscription();
}

RuntimeCore::~RuntimeCore() {
  // Trees go before the elements that made them; both before the platform services.
  tree_ = Tree();
  root_ = AnyElement();
}

Cursor RuntimeCore::cursor() const {
  // A held button keeps the cursor available outside the window, so a drag goes on there.
  return cursor_inside_ || buttons_held_ > 0 ? Cursor::available(cursor_position_)
                                             : Cursor::unavailable();
}

void RuntimeCore::rebuild() {
  AnyElement next = hooks_.view(window_);
  if (root_.empty()) {
    tree_ = Tree::make(next.widget());
  } else {
    // The tree is matched against the new element while the old one still exists; root_ is
    // replaced only after that.
    tree_.diff(next.widget());
  }
  root_ = std::move(next);
  root_node_ = root_.widget().layout(tree_, Limits({0, 0}, window_));
  redraw_ = true;
}

// Makes a new overlay on each call. The node belongs to the caller, whose Layout is built on it,
// and stays untouched when there is no overlay.
std::unique_ptr<Overlay> RuntimeCore::overlay(Node& node) {
  std::unique_ptr<Overlay> o = root_.widget().overlay(tree_, Layout(root_node_), {});
  if (o) node = o->layout(window_);
  return o;
}

void RuntimeCore::sync_modifiers(Modifiers modifiers) {
  // dispatch() stores the new modifiers, so repeating the call with the same ones sends nothing.
  if (modifiers != modifiers_) dispatch(Event::modifiers_changed(modifiers));
}

void RuntimeCore::dispatch(Event event) {
  const Instant now = platform_.clock->now();
  const bool pointer_was_available = this->cursor().is_available();
  switch (event.kind) {
    case EventKind::CursorMoved:
      cursor_position_ = event.position;
      cursor_inside_ = Rectangle::from({0, 0}, window_).contains(event.position);
      break;
    case EventKind::CursorEntered:
      cursor_inside_ = true;
      break;
    case EventKind::CursorLeft:
      cursor_inside_ = false;
      break;
    case EventKind::ButtonPressed:
      ++buttons_held_;
      break;
    case EventKind::ModifiersChanged:
      modifiers_ = event.modifiers;
      break;
    case EventKind::WindowResized:
      if (event.size != window_) {
        window_ = event.size;
        rebuild();
      }
      break;
    case EventKind::RedrawRequested:
      // Cleared before the widgets see the event, so the time they ask for now is that of the next
      // frame.
      redraw_at_.reset();
      break;
    default:
      break;
  }
  if (event.time == Instant{}) event.time = now;

  std::vector<std::any> messages;
  Shell shell(messages, platform_, now);
  Cursor cursor = this->cursor();

  Node overlay_node;
  if (std::unique_ptr<Overlay> o = overlay(overlay_node)) {
    const Layout layout(overlay_node);
    o->update(event, layout, cursor, shell);
    // Widgets below must not show a hover for a cursor that is over the overlay.
    if (o->is_over(layout, cursor)) cursor = Cursor::unavailable();
  }
  const bool overlay_took = shell.is_event_captured();
  // What the overlay took stays there, except what ends a gesture below it.
  if (!(overlay_took && is_pointer_press(event))) {
    if (overlay_took) cursor = Cursor::unavailable();
    root_.widget().update(tree_, event, Layout(root_node_), cursor, shell,
                          Rectangle::from({0, 0}, window_));
  }
  const EventStatus status =
      shell.is_event_captured() ? EventStatus::Captured : EventStatus::Ignored;
  for (const EventFilter& f : filters_) {
    // Filters run after the widgets and also see captured events, with the status to tell them
    // apart.
    if (std::optional<std::any> m = f(event, status)) messages.push_back(std::move(*m));
  }

  // Counted down only after the widgets have run, so a release outside the window still reaches
  // them with an available cursor.
  if (event.kind == EventKind::ButtonReleased && buttons_held_ > 0) --buttons_held_;
  // Widgets that draw their hover from the cursor look different once it leaves the window
  // (or a drag ends outside it) or comes back, though no move over them says so.
  const bool pointer_changed = this->cursor().is_available() != pointer_was_available;
  redraw_ = redraw_ || pointer_changed || shell.redraw_requested();
  redraw_areas_.insert(redraw_areas_.end(), shell.redraw_areas().begin(),
                       shell.redraw_areas().end());
  // Areas pile up while no frame is drawn; past a few, a whole frame costs less.
  if (redraw_areas_.size() > k_max_redraw_areas) {
    redraw_areas_.clear();
    redraw_ = true;
  }
  // Only the earliest requested time is kept.
  if (shell.redraw_at() && (!redraw_at_ || *shell.redraw_at() < *redraw_at_))
    redraw_at_ = shell.redraw_at();
  keyboard_focus_request_ = keyboard_focus_request_ || shell.keyboard_focus_requested();
  // Comes last because it can replace the widgets and the layout used above.
  if (!messages.empty()) process(messages);
}

void RuntimeCore::process(std::vector<std::any>& queue) {
  std::vector<TaskAction> actions;
  // Messages fed back by tasks join the queue after the rebuild of their batch.
  while (!queue.empty()) {
    for (std::any& m : queue) {
      for (TaskAction& a : hooks_.update(std::move(m))) actions.push_back(std::move(a));
    }
    queue.clear();
    // The rebuild is skipped only if the optional hook exists and reports the view as current.
    if (!(hooks_.view_is_current && hooks_.view_is_current())) rebuild();
    filters_ = hooks_.subscription();
    // Tasks run after the rebuild, so a focus request can find a widget that this batch of
    // messages has just added.
    run_actions(std::move(actions), queue);
    actions.clear();
  }
}

void RuntimeCore::run_actions(std::vector<TaskAction> actions, std::vector<std::any>& queue) {
  for (TaskAction& a : actions) {
    if (a.kind == TaskAction::Kind::Message) {
      queue.push_back(std::move(a.message));
    } else {
      FocusOperation op(a.id);
      // Visits the widgets even when the id matches none, which takes the focus from whichever had
      // it; the keyboard is requested only on a match.
      operate(op);
      if (op.found()) keyboard_focus_request_ = true;
      redraw_ = true;
    }
  }
}

void RuntimeCore::operate(Operation& operation) {
  root_.widget().operate(tree_, Layout(root_node_), operation);
}

bool RuntimeCore::wants_redraw(Instant now) const {
  return redraw_ || !redraw_areas_.empty() || (redraw_at_ && *redraw_at_ <= now);
}

bool RuntimeCore::redraw_is_partial(Instant now) const {
  // A pending full redraw or a due timer calls for the whole frame. When this is true there is at
  // least one area, which Repainter::paint() needs.
  return !redraw_ && !redraw_areas_.empty() && !(redraw_at_ && *redraw_at_ <= now);
}

void RuntimeCore::draw(Renderer& renderer, Instant now, const std::optional<Rectangle>& area) {
  // Sent before the flags are cleared, because this frame already meets the redraws requested in
  // answer to it. A later time set meanwhile is kept.
  dispatch(Event::redraw_requested(now));
  redraw_ = false;
  redraw_areas_.clear();
  draw_view(renderer, area);
}

// Sends no event, so a frame can be painted a second time without its widgets running twice.
void RuntimeCore::draw_view(Renderer& renderer, const std::optional<Rectangle>& area) {
  const Cursor cursor = this->cursor();
  const DrawStyle style;
  const Rectangle window = Rectangle::from({0, 0}, window_);
  // The area is widened first and then cut to the window.
  const Rectangle viewport = area ? area->expand(k_overdraw).intersection(window) : window;
  Node overlay_node;
  std::unique_ptr<Overlay> o = overlay(overlay_node);
  const Cursor base =
      o && o->is_over(Layout(overlay_node), cursor) ? Cursor::unavailable() : cursor;
  root_.widget().draw(tree_, renderer, style, Layout(root_node_), base, viewport);
  if (o) o->draw(renderer, style, Layout(overlay_node), cursor);
}

Interaction RuntimeCore::mouse_interaction() const {
  // overlay() needs a mutable tree, which this const method does not offer.
  auto& self = const_cast<RuntimeCore&>(*this);
  const Cursor cursor = this->cursor();
  Node overlay_node;
  std::unique_ptr<Overlay> o = self.overlay(overlay_node);
  if (o) {
    const Layout layout(overlay_node);
    const Interaction i = o->mouse_interaction(layout, cursor);
    // The overlay decides only while the cursor is over it.
    if (o->is_over(layout, cursor)) return i;
  }
  return root_.widget().mouse_interaction(tree_, Layout(root_node_), cursor,
                                          Rectangle::from({0, 0}, window_));
}

bool RuntimeCore::take_keyboard_focus_request() {
  // Reading the request clears it, so each is reported once.
  const bool r = keyboard_focus_request_;
  keyboard_focus_request_ = false;
  return r;
}

}  // namespace guikit
