#pragma once
// The on-screen keyboard: a range of notes as white and black keys that light while
// held (the audio side's held-key flags) or pressed, with computer-keyboard letters, C
// names and coloured zones; pointer presses become note messages, and dragging a
// pressed pointer across the keys plays glissando. Editor (UI) thread.

#include "faceplate/widgets/keyboard_layout.hpp"

#include <guikit/color.hpp>
#include <guikit/sized_widget.hpp>
#include <sigwork/computer_keyboard.hpp>

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace faceplate {

// A coloured span over the keys from `low` to `high` (stored sorted).
struct KeyZone {
  guikit::Color color;
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  std::string label;
};

class Keyboard final : public guikit::SizedWidget<Keyboard> {
 public:
  // The pointer's state, kept across view rebuilds; all clear at creation.
  struct State {
    bool pressed = false;
    std::uint8_t pressed_note = 0;
    bool hovered = false;
    std::uint8_t hovered_note = 0;
  };

  // `held[n]` lights note n.
  explicit Keyboard(const std::array<bool, 128>& held)
      : SizedWidget({guikit::Length::fill(), guikit::Length::fixed(64)}), held_(held) {}

  Keyboard&& key_labels(std::vector<sigwork::KeyLabel> labels) && {
    key_labels_ = std::move(labels);
    return std::move(*this);
  }
  Keyboard&& zones(std::vector<KeyZone> zones) &&;
  Keyboard&& accent(guikit::Color c) && {
    accent_ = c;
    return std::move(*this);
  }
  // f: note -> message, published when a key goes down.
  template <class F>
  Keyboard&& on_press(F f) && {
    on_press_ = [f = std::move(f)](std::uint8_t note) { return std::any(f(note)); };
    return std::move(*this);
  }
  // f: note -> message, published when a key comes up.
  template <class F>
  Keyboard&& on_release(F f) && {
    on_release_ = [f = std::move(f)](std::uint8_t note) { return std::any(f(note)); };
    return std::move(*this);
  }
  // Kept as (min, min(max, 127)); none: whole octaves by the width.
  Keyboard&& range(std::optional<NoteRange> r) && {
    range_ = r;
    return std::move(*this);
  }
  // The Continental look: dark naturals, light sharps.
  Keyboard&& reversed(bool on) && {
    reversed_ = on;
    return std::move(*this);
  }

  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;

 private:
  void press(State& s, std::uint8_t note, guikit::Shell& shell) const;
  void release(State& s, guikit::Shell& shell) const;
  std::optional<char32_t> letter_of(std::uint8_t note) const;
  void draw_white_keys(const KeyboardLayout& keys, const State& s, guikit::Renderer& renderer,
                       std::optional<std::uint8_t> hover, bool labels) const;
  void draw_black_keys(const KeyboardLayout& keys, const State& s, guikit::Renderer& renderer,
                       std::optional<std::uint8_t> hover, bool labels) const;
  void draw_zones(const KeyboardLayout& keys, guikit::Renderer& renderer) const;
  void draw_letter_bar(const KeyboardLayout& keys, guikit::Renderer& renderer) const;

  std::vector<sigwork::KeyLabel> key_labels_;
  std::vector<KeyZone> zones_;
  std::array<bool, 128> held_{};
  guikit::Color accent_{1.0f, 0.541f, 0.239f, 1.0f};
  std::function<std::any(std::uint8_t)> on_press_;
  std::function<std::any(std::uint8_t)> on_release_;
  std::optional<NoteRange> range_;
  bool reversed_ = false;
};

}  // namespace faceplate
