// Scripted tests of the runtime: tree state across rebuilds, the click tracker, pointer
// grabs, subscriptions, modifiers, tasks and mapped elements.
#include <gtest/gtest.h>

#include <functional>

#include "demo_app.hpp"
#include "guikit/button.hpp"
#include "guikit/click.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/pick_list.hpp"
#include "guikit/space.hpp"
#include "harness.hpp"
#include "scene_app.hpp"

namespace guikit::testing {
namespace {

using std::chrono::milliseconds;

// A widget whose tree state counts presses and records the click kinds and every
// event it sees while it holds a press. The state counts its own lives.
struct ProbeState {
  // Both counters are shared by all tests in this file. Those that check the destroyed count reset
  // it first, while the live count has to return to zero by itself.
  static inline int alive = 0;
  static inline int destroyed = 0;
  ProbeState() { ++alive; }
  ~ProbeState() {
    --alive;
    ++destroyed;
  }
  // Without copies, each construction stands for one life of a state, which keeps the two counters
  // meaningful.
  ProbeState(const ProbeState&) = delete;
  ProbeState& operator=(const ProbeState&) = delete;
  int presses = 0;
  bool held = false;
  std::optional<Click> last_click;
  std::vector<Click::Kind> kinds;
  std::vector<Point> held_moves;
  int held_releases = 0;
  // Belongs to the state and not to the widget, so the cursor stays hidden across rebuilds and is
  // shown again when the state is destroyed.
  ScopedCursorHide hidden;
};

// The widget object is created anew with each view, so it holds nothing but its setting; whatever
// must last goes into ProbeState in the tree.
class Probe final : public Widget {
 public:
  explicit Probe(bool hide_cursor = false) : hide_(hide_cursor) {}
  Sizing size() const override { return {Length::fixed(50), Length::fixed(50)}; }
  Node layout(Tree&, const Limits& limits) override { return Node(limits.resolve(size(), {})); }
  void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor,
            const Rectangle&) const override {}
  // The tag and the state below must name the same type, because update reads the tree's state as
  // that type.
  TreeTag tag() const override { return TreeTag::of<ProbeState>(); }
  TreeState state() const override { return TreeState::make<ProbeState>(); }
  void update(Tree& tree, const Event& e, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle&) override {
    ProbeState& s = tree.get<ProbeState>();
    // Only the press has to be over the widget. Moves and the release are accepted anywhere while
    // the press is held, which is what the pointer grab tests rely on.
    if (e.is_left_press() && cursor.is_over(layout.bounds())) {
      // The previous click is passed in, so its kind, place, time and button decide whether this
      // one is single, double or triple.
      s.last_click = Click::make(cursor.position(), e.button, shell.now(), s.last_click);
      s.kinds.push_back(s.last_click->kind());
      s.held = true;
      // The new hide is created before it replaces the old one, so the cursor does not reappear in
      // between. The shell may have no cursor control, hence the check.
      if (hide_ && shell.cursor()) s.hidden = ScopedCursorHide(*shell.cursor());
      // The count is raised before it is sent, so the first press reports 1.
      shell.publish(Msg{"probe", "", ++s.presses});
      shell.capture_event();
    } else if (s.held && e.kind == EventKind::CursorMoved) {
      s.held_moves.push_back(cursor.position());
    } else if (s.held && e.is_left_release()) {
      s.held = false;
      ++s.held_releases;
    }
  }

 private:
  bool hide_;
};

TEST(Tree, StateSurvivesRebuildsAndIsDestroyedOnceWhenItsWidgetLeaves) {
  // Earlier tests may have left a count in this shared counter.
  ProbeState::destroyed = 0;
  {
    Demo app;
    app.build = [](Demo& a, Size) -> Element<Msg> {
      // Dropping one label and adding the other moves the probe from the first place in the column
      // to the second while the view still has two children.
      Flex col = Flex::column();
      if (a.flag) std::move(col).push(Label("removed when the flag drops"));
      std::move(col).push(Probe(true));
      if (!a.flag) std::move(col).push(Label("replaced"));
      return col;
    };
    app.on_update = [](Demo& a, const Msg& m) {
      // The flag is set by the third press itself, so the first two rebuild the view with an
      // unchanged layout.
      if (m.what == "probe" && m.index == 3) a.flag = true;
      return Task<Msg>::none();
    };
    Harness<Msg> h(app);
    for (int i = 0; i < 2; ++i) {
      h.click(10, 10);
      h.clock.advance(milliseconds(400));
    }
    EXPECT_EQ(app.log.back().index, 2);  // the count lives in the tree across two rebuilds
    EXPECT_EQ(ProbeState::alive, 1);
    h.click(10, 10);  // third press: the flag moves the probe to the second position
    // State is matched by position and type. The first position now holds a label, so the old
    // state is destroyed, and the probe in second position starts with a new one.
    EXPECT_EQ(ProbeState::destroyed, 1);
    EXPECT_EQ(ProbeState::alive, 1);
    // The state that left held a hidden cursor: shown again exactly once.
    // Three presses hid it; two replaced hides and the destructor showed it again.
    EXPECT_EQ(h.cursor_control.hides, 3);
    EXPECT_EQ(h.cursor_control.shows, 3);
  }
  // Leaving the block destroys the runtime and its tree, which ends the life of the second state
  // as well.
  EXPECT_EQ(ProbeState::alive, 0);
  EXPECT_EQ(ProbeState::destroyed, 2);
}

TEST(Tree, StateOfAChangedWidgetTypeIsReplaced) {
  ProbeState::destroyed = 0;
  Demo app;
  app.build = [](Demo& a, Size) -> Element<Msg> {
    if (a.flag) return Label("no probe");
    return Probe();
  };
  // Any message sets the flag, so the probe's press replaces the probe with a label in the same
  // position.
  app.on_update = [](Demo& a, const Msg&) {
    a.flag = true;
    return Task<Msg>::none();
  };
  Harness<Msg> h(app);
  h.click(10, 10);
  // The type at the root changed, so the probe's state must go at once and not linger until the
  // harness is destroyed.
  EXPECT_EQ(ProbeState::alive, 0);
  EXPECT_EQ(ProbeState::destroyed, 1);
}

TEST(Click, RepeatsWithinSixPixelsAndThreeHundredMillisecondsCount) {
  const Instant t0{};
  struct Case {
    const char* name;
    Point at;
    int after_ms;
    MouseButton button;
    Click::Kind previous;
    Click::Kind expected;
  };
  // The limits are tested right at their edges: 300 ms still counts and 301 does not, and a
  // distance of exactly 6 px is already too far, while (3, 3) is about 4.2 px. A press after a
  // triple click continues as a double.
  const Case cases[] = {
      {"quick second press",
       {100, 100},
       300,
       MouseButton::Left,
       Click::Kind::Single,
       Click::Kind::Double},
      {"third press", {103, 103}, 100, MouseButton::Left, Click::Kind::Double, Click::Kind::Triple},
      {"fourth press",
       {100, 100},
       100,
       MouseButton::Left,
       Click::Kind::Triple,
       Click::Kind::Double},
      {"too late", {100, 100}, 301, MouseButton::Left, Click::Kind::Single, Click::Kind::Single},
      {"too far", {106, 100}, 50, MouseButton::Left, Click::Kind::Single, Click::Kind::Single},
      {"other button",
       {100, 100},
       50,
       MouseButton::Right,
       Click::Kind::Single,
       Click::Kind::Single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Build a previous click of the wanted kind at (100, 100), time t0.
    std::optional<Click> prev =
        Click::make({100, 100}, MouseButton::Left, t0 - milliseconds(200), std::nullopt);
    // A kind cannot be set directly, so it is reached through a chain of clicks 100 ms apart. For
    // a triple these are at t0 - 200, t0 - 100 and t0, so that the last one always falls on t0.
    if (c.previous != Click::Kind::Single)
      prev = Click::make({100, 100}, MouseButton::Left, t0 - milliseconds(100), prev);
    if (c.previous == Click::Kind::Triple)
      prev = Click::make({100, 100}, MouseButton::Left, t0, prev);
    else if (c.previous == Click::Kind::Double)
      prev = Click::make({100, 100}, MouseButton::Left, t0,
                         std::optional<Click>(Click::make({100, 100}, MouseButton::Left,
                                                          t0 - milliseconds(100), std::nullopt)));
    else
      prev = Click::make({100, 100}, MouseButton::Left, t0, std::nullopt);
    // Stops here if the setup did not give the wanted kind, since the comparison below would then
    // test something else.
    ASSERT_EQ(prev->kind(), c.previous);
    EXPECT_EQ(Click::make(c.at, c.button, t0 + milliseconds(c.after_ms), prev).kind(), c.expected);
  }
}

TEST(Click, DoubleAndTripleClicksAreToldApartThroughTheRuntime) {
  ProbeState::destroyed = 0;
  Demo app;
  std::vector<Click::Kind> kinds;
  app.build = [](Demo&, Size) -> Element<Msg> { return Probe(); };
  Harness<Msg> h(app);
  // The clock is moved before the click, so each wait is the time since the previous press.
  const auto press_at = [&](float x, int wait_ms) {
    h.clock.advance(milliseconds(wait_ms));
    h.click(x, 10);
  };
  // With pauses of 250 ms the first four presses run single, double, triple and double again. The
  // fifth comes after 500 ms and is too late; the sixth is in time, but 8 px away.
  press_at(10, 0);
  press_at(12, 250);
  press_at(12, 250);
  press_at(12, 250);
  press_at(12, 500);
  press_at(20, 100);
  // The probe is the whole view, so its state sits at the root of the tree.
  const ProbeState& s = h.runtime.tree().get<ProbeState>();
  using K = Click::Kind;
  EXPECT_EQ(s.kinds,
            (std::vector<K>{K::Single, K::Double, K::Triple, K::Double, K::Single, K::Single}));
}

TEST(Runtime, PressedWidgetGetsMovesAndReleaseOutsideItsBoundsAndTheWindow) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    // The padding puts the probe at 10 to 60 on both axes, so the press at (20, 20) lands inside
    // it.
    return Container(Probe()).padding(Padding::all(10));
  };
  Harness<Msg> h(app);
  h.move(20, 20);
  h.press();
  h.move(200, 20);  // outside the probe
  // While the button is held, this must neither end the grab nor take the cursor away, so the next
  // move still reaches the probe.
  h.runtime.dispatch(Event::simple(EventKind::CursorLeft));
  h.move(-50, 700);  // outside the window (the window system keeps reporting while held)
  h.release();
  // The container is the root here, and the probe is its first child.
  const ProbeState& s = h.runtime.tree().children[0].get<ProbeState>();
  EXPECT_EQ(s.held_moves, (std::vector<Point>{{200, 20}, {-50, 700}}));
  EXPECT_EQ(s.held_releases, 1);
  // Released outside: the pointer is gone from the window now.
  EXPECT_FALSE(h.runtime.cursor().is_available());
}

// Widgets that draw their hover from the cursor need a frame when it goes or comes back,
// though none of them asks for one; a held button keeps the cursor and needs none.
TEST(Runtime, AFrameIsDueWhenThePointerLeavesOrComesBackButNotInAHeldDrag) {
  struct Case {
    const char* name;
    // Brings the pointer into the wanted state before the frame is drawn; only the event that
    // follows is judged.
    std::function<void(Harness<Msg>&)> before;
    Event event;
    bool due;
  };
  // In the last case the cursor outlives the leave event because the button is held, and goes only
  // with the release. The hover therefore changes then, and the frame is due at that moment.
  const Case cases[] = {
      {"leaves", [](Harness<Msg>& h) { h.move(10, 10); }, Event::simple(EventKind::CursorLeft),
       true},
      {"comes back",
       [](Harness<Msg>& h) {
         h.move(10, 10);
         h.runtime.dispatch(Event::simple(EventKind::CursorLeft));
       },
       Event::simple(EventKind::CursorEntered), true},
      {"leaves while a button is held",
       [](Harness<Msg>& h) {
         h.move(10, 10);
         h.press();
       },
       Event::simple(EventKind::CursorLeft), false},
      {"released outside the window",
       [](Harness<Msg>& h) {
         h.move(10, 10);
         h.press();
         h.runtime.dispatch(Event::simple(EventKind::CursorLeft));
         h.move(-50, 700);
       },
       Event::button_released(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [](Demo&, Size) -> Element<Msg> { return Probe(); };
    Harness<Msg> h(app);
    c.before(h);
    // Drawing settles whatever redraw the setup asked for, so a request seen afterwards comes from
    // the tested event.
    h.render();
    ASSERT_FALSE(h.runtime.wants_redraw(h.clock.now()));
    h.runtime.dispatch(c.event);
    EXPECT_EQ(h.runtime.wants_redraw(h.clock.now()), c.due);
  }
}

TEST(Runtime, AViewTheApplicationCallsCurrentIsKeptAndOnlyTheAreasAskedForAreDue) {
  struct Case {
    const char* name;
    bool current;
    int views_after;  // builds after the first
    bool partial;     // the frame due is confined to the live widget's area
  };
  // The same refresh is sent in both cases. Calling the view current saves the one rebuild and
  // confines the frame to the live area.
  const Case cases[] = {{"built anew", false, 1, false}, {"kept", true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [](Demo&, Size) -> Element<Msg> {
      // The probe is 50 high, so the live widget below it starts at y = 50, which gives the area
      // {0, 50, 100, 20} checked further down.
      return Flex::column().push(Probe()).push(
          LivePainted({100, 20}, [](Renderer&, const Rectangle&) {}));
    };
    app.subscribe = [](Demo&) {
      return Subscription<Msg>::listen_with([](const Event& e, EventStatus) -> std::optional<Msg> {
        // Turns the refresh into a message, so the app is updated in both cases and a kept view is
        // not simply the result of nothing having happened.
        if (e.is_refresh()) return Msg{"tick"};
        return std::nullopt;
      });
    };
    app.current = [&c](Demo&) { return c.current; };
    Harness<Msg> h(app);
    h.click(10, 10);  // the probe's press survives the update in its tree state
    h.render();
    // Taken after the click and the first frame, so only builds caused by the refresh are counted.
    const int views = app.views;
    h.runtime.dispatch(Event::window_moved({0, 0}));
    EXPECT_EQ(app.names(), (std::vector<std::string>{"probe", "tick"}));
    EXPECT_EQ(app.views - views, c.views_after);
    // The press made before the refresh is still counted, whether the view was rebuilt or kept.
    EXPECT_EQ(h.runtime.tree().children[0].get<ProbeState>().presses, 1);
    EXPECT_TRUE(h.runtime.wants_redraw(h.clock.now()));
    EXPECT_EQ(h.runtime.redraw_is_partial(h.clock.now()), c.partial);
    // The live widget asks for its area in both cases; the difference is only whether the frame
    // may be limited to it.
    EXPECT_EQ(h.runtime.redraw_areas(), (std::vector<Rectangle>{{0, 50, 100, 20}}));
    h.render();
    EXPECT_FALSE(h.runtime.wants_redraw(h.clock.now()));
  }
}

TEST(Subscription, FiltersSeeEveryEventWithItsCaptureStatus) {
  Demo app;
  std::vector<std::pair<EventKind, EventStatus>> seen;
  app.build = [](Demo&, Size) -> Element<Msg> {
    return Button(Space(Length::fixed(50), Length::fixed(50))).on_press(Msg{"button"});
  };
  app.subscribe = [&](Demo& a) {
    auto presses =
        Subscription<Msg>::listen_with([&](const Event& e, EventStatus st) -> std::optional<Msg> {
          // Records the event before deciding about a message, so events that produce none are
          // seen too.
          seen.emplace_back(e.kind, st);
          // Only a move to the origin gives a message; the later move to (5, 0) is recorded but
          // stays silent.
          if (e.kind == EventKind::WindowMoved && e.position == Point{0, 0}) return Msg{"tick"};
          return std::nullopt;
        });
    // A mapped stream, present only while the flag is set.
    auto resized =
        a.flag
            ? Subscription<Msg>::listen_with([](const Event& e, EventStatus) -> std::optional<Msg> {
                if (e.kind == EventKind::WindowResized) return Msg{"resized"};
                return std::nullopt;
              }).map([](Msg m) { return Msg{"mapped-" + m.what}; })
            : Subscription<Msg>::none();
    return Subscription<Msg>::batch({std::move(presses), std::move(resized)});
  };
  app.on_update = [](Demo& a, const Msg& m) {
    // Setting the flag adds the resize stream when the subscriptions are next asked for. The first
    // resize comes before that and gives no message, the second one does.
    if (m.what == "tick") a.flag = true;
    return Task<Msg>::none();
  };
  Harness<Msg> h(app);
  h.move(10, 10);
  h.press();
  h.release();
  // Outside the button, so the press that follows is ignored by the view and reaches the filter
  // with the other status.
  h.move(100, 100);
  h.press();
  h.runtime.dispatch(Event::window_resized({500, 300}));  // no stream for it yet
  h.runtime.dispatch(Event::window_moved({0, 0}));
  h.runtime.dispatch(Event::window_moved({5, 0}));
  h.runtime.dispatch(Event::window_resized({600, 300}));
  using K = EventKind;
  using S = EventStatus;
  const std::vector<std::pair<K, S>> expected{
      {K::CursorMoved, S::Ignored},     {K::ButtonPressed, S::Captured},
      {K::ButtonReleased, S::Captured}, {K::CursorMoved, S::Ignored},
      {K::ButtonPressed, S::Ignored},   {K::WindowResized, S::Ignored},
      {K::WindowMoved, S::Ignored},     {K::WindowMoved, S::Ignored},
      {K::WindowResized, S::Ignored}};
  EXPECT_EQ(seen, expected);
  // The button sends its message once, for the press and release over it. The mapping has added
  // its prefix to the resize message before the app sees it.
  EXPECT_EQ(app.names(), (std::vector<std::string>{"button", "tick", "mapped-resized"}));
}

TEST(Runtime, ModifierChangesArriveAsTheirOwnEvents) {
  Demo app;
  std::vector<std::uint32_t> changes;
  app.build = [](Demo&, Size) -> Element<Msg> { return Space(Length::fill(), Length::fill()); };
  app.subscribe = [&](Demo&) {
    return Subscription<Msg>::listen_with([&](const Event& e, EventStatus) -> std::optional<Msg> {
      // Copies the bits, since the event does not outlive the call.
      if (e.kind == EventKind::ModifiersChanged) changes.push_back(e.modifiers.bits);
      return std::nullopt;
    });
  };
  Harness<Msg> h(app);
  // The window host reports the modifier state carried by each pointer event.
  h.runtime.sync_modifiers(k_shift);
  // The same state again must not produce a second event, so two changes are expected from three
  // calls.
  h.runtime.sync_modifiers(k_shift);
  h.runtime.sync_modifiers({});
  EXPECT_EQ(changes, (std::vector<std::uint32_t>{Modifiers::k_shift, 0}));
}

TEST(Task, DoneFeedsItsMessageBackAndMapConverts) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    return Button(Space(Length::fixed(50), Length::fixed(50))).on_press(Msg{"go"});
  };
  app.on_update = [](Demo&, const Msg& m) {
    // The message fed back also arrives here, and answering it with another task would never end.
    if (m.what != "go") return Task<Msg>::none();
    // The task starts with an int and is converted to the app's message type, so the 7 can be
    // found again in the message's index.
    return Task<int>::done(7).map([](int v) { return Msg{"fed-back", "", v}; });
  };
  Harness<Msg> h(app);
  h.click(10, 10);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"go", "fed-back"}));
  EXPECT_EQ(app.log[1].index, 7);
}

// A view that records the kinds of event it is handed, under an overlay over the whole
// window that captures every event.
class KindRecorder final : public Widget {
 public:
  // Keeps a pointer to the caller's list, because the widget is rebuilt with each view while the
  // record has to go on; the list must outlive the runtime.
  explicit KindRecorder(std::vector<EventKind>& seen) : seen_(&seen) {}
  Sizing size() const override { return {Length::fill(), Length::fill()}; }
  Node layout(Tree&, const Limits& limits) override { return Node(limits.max()); }
  void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor,
            const Rectangle&) const override {}
  void update(Tree&, const Event& e, Layout, Cursor, Shell&, const Rectangle&) override {
    seen_->push_back(e.kind);
  }
  std::unique_ptr<Overlay> overlay(Tree&, Layout, Vector) override {
    // Covers the whole window and captures whatever it receives, so an event that still reaches
    // the view was let through by the runtime and not by the overlay.
    class Cover final : public Overlay {
     public:
      Node layout(Size window) override { return Node(window); }
      void draw(Renderer&, const DrawStyle&, Layout, Cursor) const override {}
      void update(const Event&, Layout, Cursor, Shell& shell) override { shell.capture_event(); }
    };
    return std::make_unique<Cover>();
  }

 private:
  std::vector<EventKind>* seen_;
};

TEST(Runtime, AnOverlayKeepsFingerPressesFromTheViewButLetsTouchesEnd) {
  Demo app;
  std::vector<EventKind> seen;
  app.build = [&seen](Demo&, Size) -> Element<Msg> { return KindRecorder(seen); };
  Harness<Msg> h(app);
  // Drops anything recorded while the harness was set up.
  seen.clear();
  h.runtime.dispatch(Event::button_pressed());
  h.runtime.dispatch(Event::finger_pressed(3, {10, 10}));
  h.runtime.dispatch(Event::finger_moved(3, {12, 10}));
  h.runtime.dispatch(Event::finger_lifted(3, {12, 10}));
  // This finger was never pressed, yet its loss is still passed on.
  h.runtime.dispatch(Event::finger_lost(4, {0, 0}));
  h.runtime.dispatch(Event::button_released());
  using K = EventKind;
  // Both presses are kept from the view, but moves, lifts, losses and the button's release arrive,
  // so a gesture begun before the overlay opened can still be brought to its end.
  EXPECT_EQ(seen,
            (std::vector<K>{K::FingerMoved, K::FingerLifted, K::FingerLost, K::ButtonReleased}));
}

// A message type of its own, so the view compiles only if the messages are really converted.
struct Inner {
  int value;
};

TEST(Element, MapConvertsTheMessagesOfAChildAndOfItsOverlay) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    Element<Inner> inner = column(
        Element<Inner>(Button(Space(Length::fixed(50), Length::fixed(20))).on_press(Inner{1})),
        Element<Inner>(pick_list(
                           std::vector<int>{10, 20}, std::nullopt,
                           [](int v) { return std::to_string(v); }, [](int v) { return Inner{v}; })
                           .width(Length::fixed(80))
                           .text_size(10)
                           .padding(Padding::all(2))));
    // Wraps the finished column, so one conversion serves the button, the pick list and the menu
    // the list opens as an overlay.
    return std::move(inner).map([](Inner i) { return Msg{"inner", "", i.value}; });
  };
  Harness<Msg> h(app);
  h.click(10, 10);
  // The button is 30 high (padded); the field below it 17 (10 x 1.3 + 4), its menu's
  // rows 17 high from y 48.
  h.click(10, 38);
  // The first row spans y 48 to 65 and the second 65 to 82, so y = 73 picks the second entry, 20.
  h.click(10, 48 + 17 + 8);
  // Opening the menu sends no message, so the three clicks give two. Stopping here on another
  // count keeps the indexing below within the log.
  ASSERT_EQ(app.log.size(), 2u);
  EXPECT_EQ(app.log[0].index, 1);
  EXPECT_EQ(app.log[1].index, 20);
}

}  // namespace
}  // namespace guikit::testing
