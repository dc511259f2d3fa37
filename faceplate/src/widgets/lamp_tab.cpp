/*
 * Draws and runs a two-state switch: a lamp dot, a coloured tab under it and a caption of one or
 * more lines below. The constructor splits the caption once, and the number of lines then sets the
 * fixed size that both size and layout report. A press goes out through the shell's message list,
 * while the lit look is read afresh from the parameter in each draw. Hover is the one piece of
 * state this code uses from the tree: update writes it, draw and mouse_interaction read it.
 */
#include "faceplate/widgets/lamp_tab.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/pointer_input.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"

#include <algorithm>

namespace faceplate {

namespace {

constexpr float k_width = 52.0f;
constexpr float k_tab_width = 40.0f;
constexpr float k_height_without_caption = 59.0f;
constexpr float k_caption_line = 15.0f;
constexpr float k_disabled_alpha = 0.4f;
constexpr float k_hover_lift = 0.06f;

// Splits at newlines. "A\nB" gives two lines, a blank line in the middle is kept, a trailing
// newline adds nothing, and an empty caption gives no lines at all.
std::vector<std::string> caption_lines(const std::string& caption) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < caption.size()) {
    const std::size_t nl = std::min(caption.find('\n', start), caption.size());
    lines.push_back(caption.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

LampTab::LampTab(plugkit::ParamRef param, std::string caption, guikit::Color color)
    : param_(param), lines_(caption_lines(caption)), color_(color) {}

LampTab&& LampTab::disabled(bool disabled) && {
  disabled_ = disabled;
  return std::move(*this);
}

guikit::Size LampTab::fixed_size() const {
  // An empty caption still reserves one row, so it is as tall as a one-line tab: 59 + 15 = 74. Two
  // lines give 89.
  const float rows = static_cast<float>(std::max<std::size_t>(lines_.size(), 1));
  return {k_width, k_height_without_caption + k_caption_line * rows};
}

guikit::Sizing LampTab::size() const {
  const guikit::Size s = fixed_size();
  return {guikit::Length::fixed(s.width), guikit::Length::fixed(s.height)};
}

guikit::Node LampTab::layout(guikit::Tree&, const guikit::Limits&) {
  return guikit::Node(fixed_size());
}

guikit::TreeTag LampTab::tag() const {
  return guikit::TreeTag::of<LampTabState>();
}

guikit::TreeState LampTab::state() const {
  return guikit::TreeState::make<LampTabState>();
}

void LampTab::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                     guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  LampTabState& s = tree.get<LampTabState>();
  if (disabled_) {
    // A hover left from before the tab was disabled is dropped once, with one redraw; after that
    // events have no effect.
    if (s.hovered) {
      s.hovered = false;
      shell.request_redraw();
    }
    return;
  }
  const guikit::Rectangle bounds = layout.bounds();
  if (follow_hover(s.hovered, event, cursor, bounds, shell)) return;
  if (is_press_over(event, cursor, bounds)) {
    flip_switch(shell.messages(), param_);
    shell.capture_event();
  }
}

guikit::Interaction LampTab::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                               guikit::Cursor, const guikit::Rectangle&) const {
  return tree.get<LampTabState>().hovered && !disabled_ ? guikit::Interaction::Pointer
                                                        : guikit::Interaction::None;
}

void LampTab::draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle&,
                   guikit::Layout layout, guikit::Cursor, const guikit::Rectangle& viewport) const {
  const guikit::Rectangle b = layout.bounds();
  const float cx = b.x + b.width / 2.0f;
  const float left = cx - k_tab_width / 2.0f;
  // The value the sound has now, host modulation included.
  const bool lit = param_->modulated_normalized_value() > 0.5f;
  const float g = tree.get<LampTabState>().hovered ? k_hover_lift : 0.0f;
  const auto paint = [this](guikit::Color c) {
    return disabled_ ? c.with_alpha(k_disabled_alpha) : c;
  };

  fill_dot(renderer, cx, b.y + 2.5f, 2.5f, paint(lit ? theme::ACCENT : theme::LAMP_OFF));
  // Hover moves all three shades towards white by the same step: light goes from 0.30 to 0.36
  // white, dark from 0.13 to 0.07 black. A lift above 0.13 would turn the amount for dark
  // negative.
  const guikit::Color light = mix_color(color_, guikit::k_white, 0.30f + g);
  const guikit::Color dark = mix_color(color_, guikit::k_black, 0.13f - g);
  const guikit::Color deep = mix_color(color_, guikit::k_black, 0.22f - g);
  fill_rounded(renderer, {left, b.y + 9.0f, k_tab_width, 46.0f}, 6.0f, paint(lit ? light : dark));
  // The upper half: a lit tab is pressed in at the top.
  guikit::Quad upper;
  upper.bounds = {left, b.y + 9.0f, k_tab_width, 23.0f};
  // Only the top corners are rounded, so the lower edge runs straight across the body at y + 32,
  // where the 1-pixel seam below is centred.
  upper.border.radius = {6.0f, 6.0f, 0.0f, 0.0f};
  renderer.fill_quad(upper, paint(lit ? deep : light));
  fill_rect(renderer, {left, b.y + 31.5f, k_tab_width, 1.0f},
            paint(guikit::k_black.with_alpha(0.2f)));

  const guikit::Color text = paint(lit ? theme::TEXT : theme::TEXT_MUTED);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // 66.5 is the middle of the first caption row: 59 + 15 / 2.
    draw_text_label(renderer, lines_[i], guikit::Font::geist(), 11.0f, cx,
                    b.y + 66.5f + k_caption_line * static_cast<float>(i), guikit::Alignment::Center,
                    text, viewport);
  }
}

}  // namespace faceplate
