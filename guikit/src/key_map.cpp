/*
 * Translates the window system's key codes through constant tables. A logical key is looked up
 * among the named keys, then in the function-key range, and otherwise becomes a character in
 * UTF-8. A physical key is a plain index into a table built at compile time. The functions keep no
 * state, so a result depends only on the argument.
 */
#include "key_map.hpp"

#include <array>
#include <string>

extern "C" {
#include "pugl/pugl.h"
}

namespace guikit {

namespace {

// Encodes one code point in one to four bytes, six bits in each byte after the first. U+00E9 gives
// C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
std::string utf8(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

struct NamedEntry {
  std::uint32_t pugl;
  NamedKey key;
};

// Left and right modifiers share one named key, as do '\r' and '\n'. Space and Tab are listed so
// that they become named keys and not characters.
constexpr NamedEntry k_named[] = {
    {PUGL_KEY_BACKSPACE, NamedKey::Backspace},
    {PUGL_KEY_ESCAPE, NamedKey::Escape},
    {PUGL_KEY_DELETE, NamedKey::Delete},
    {'\r', NamedKey::Enter},
    {'\n', NamedKey::Enter},
    {'\t', NamedKey::Tab},
    {' ', NamedKey::Space},
    {PUGL_KEY_LEFT, NamedKey::ArrowLeft},
    {PUGL_KEY_RIGHT, NamedKey::ArrowRight},
    {PUGL_KEY_UP, NamedKey::ArrowUp},
    {PUGL_KEY_DOWN, NamedKey::ArrowDown},
    {PUGL_KEY_HOME, NamedKey::Home},
    {PUGL_KEY_END, NamedKey::End},
    {PUGL_KEY_PAGE_UP, NamedKey::PageUp},
    {PUGL_KEY_PAGE_DOWN, NamedKey::PageDown},
    {PUGL_KEY_INSERT, NamedKey::Insert},
    {PUGL_KEY_SHIFT_L, NamedKey::Shift},
    {PUGL_KEY_SHIFT_R, NamedKey::Shift},
    {PUGL_KEY_CTRL_L, NamedKey::Control},
    {PUGL_KEY_CTRL_R, NamedKey::Control},
    {PUGL_KEY_ALT_L, NamedKey::Alt},
    {PUGL_KEY_ALT_R, NamedKey::Alt},
    {PUGL_KEY_SUPER_L, NamedKey::Super},
    {PUGL_KEY_SUPER_R, NamedKey::Super},
};

// Physical keys by evdev code (X11 key code - 8); Unidentified elsewhere.
constexpr std::array<PhysicalKey, 112> k_physical = [] {
  using P = PhysicalKey;
  // Value-initialised, so slots that are not assigned below, such as 0, 55 and 110, hold the
  // enum's zero value.
  std::array<P, 112> t{};
  t[1] = P::Escape;
  const P digits[] = {P::Digit1, P::Digit2, P::Digit3, P::Digit4, P::Digit5,
                      P::Digit6, P::Digit7, P::Digit8, P::Digit9, P::Digit0};
  // The row runs from 1 to 9 and ends with 0, so Digit0 lands in slot 11.
  for (int i = 0; i < 10; ++i) t[2 + i] = digits[i];
  t[12] = P::Minus, t[13] = P::Equal, t[14] = P::Backspace, t[15] = P::Tab;
  const P top[] = {P::KeyQ, P::KeyW, P::KeyE, P::KeyR, P::KeyT,
                   P::KeyY, P::KeyU, P::KeyI, P::KeyO, P::KeyP};
  // The letter rows follow the keyboard, not the alphabet: this one fills slots 16 to 25.
  for (int i = 0; i < 10; ++i) t[16 + i] = top[i];
  t[26] = P::BracketLeft, t[27] = P::BracketRight, t[28] = P::Enter, t[29] = P::ControlLeft;
  const P home[] = {P::KeyA, P::KeyS, P::KeyD, P::KeyF, P::KeyG,
                    P::KeyH, P::KeyJ, P::KeyK, P::KeyL};
  for (int i = 0; i < 9; ++i) t[30 + i] = home[i];
  t[39] = P::Semicolon, t[40] = P::Quote, t[41] = P::Backquote, t[42] = P::ShiftLeft,
  t[43] = P::Backslash;
  const P bottom[] = {P::KeyZ, P::KeyX, P::KeyC, P::KeyV, P::KeyB, P::KeyN, P::KeyM};
  for (int i = 0; i < 7; ++i) t[44 + i] = bottom[i];
  t[51] = P::Comma, t[52] = P::Period, t[53] = P::Slash, t[54] = P::ShiftRight, t[56] = P::AltLeft;
  t[57] = P::Space, t[97] = P::ControlRight, t[100] = P::AltRight, t[102] = P::Home,
  t[103] = P::ArrowUp;
  t[104] = P::PageUp, t[105] = P::ArrowLeft, t[106] = P::ArrowRight, t[107] = P::End,
  t[108] = P::ArrowDown;
  t[109] = P::PageDown, t[111] = P::Delete;
  return t;
}();

}  // namespace

Key logical_key(std::uint32_t pugl_key) {
  // The table comes first because the checks below would turn Enter, Tab and other control codes
  // into Other, and Space into a character.
  for (const NamedEntry& e : k_named)
    if (e.pugl == pugl_key) return Key::named_key(e.key);
  // Relies on both enums numbering F1 to F12 without gaps: F5 is four past F1 in each.
  if (pugl_key >= PUGL_KEY_F1 && pugl_key <= PUGL_KEY_F12)
    return Key::named_key(
        static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (pugl_key - PUGL_KEY_F1)));
  // Control codes and the Unicode private use area have no text to give, so special keys that the
  // table lacks end here instead of becoming odd characters.
  if (pugl_key == 0 || (pugl_key >= 0xE000 && pugl_key <= 0xF8FF) || pugl_key < 0x20)
    return Key::named_key(NamedKey::Other);
  return Key::character_key(utf8(pugl_key));
}

PhysicalKey physical_key(std::uint32_t x11_keycode) {
  // The lower bound is tested first because the unsigned subtraction would wrap below 8. Codes 8
  // to 119 reach the table; 24, for example, reads slot 16, KeyQ.
  if (x11_keycode < 8 || x11_keycode - 8 >= k_physical.size()) return PhysicalKey::Unidentified;
  return k_physical[x11_keycode - 8];
}

std::uint32_t modifier_of(const Key& key) {
  // logical_key has already merged left and right, so one bit covers both sides.
  switch (key.named) {
    case NamedKey::Shift:
      return Modifiers::k_shift;
    case NamedKey::Control:
      return Modifiers::k_ctrl;
    case NamedKey::Alt:
      return Modifiers::k_alt;
    case NamedKey::Super:
      return Modifiers::k_logo;
    default:
      return 0;
  }
}

}  // namespace guikit
