#pragma once
// The modulation page's messages: knob gestures, the pointer and keys its event filter
// reports, source chips, decorated knobs, slot rows and the notice. Plain values, copied
// freely; editor (UI) thread.

#include "faceplate/param_message.hpp"

#include <cstdint>
#include <variant>

namespace faceplate {

namespace mod_page {

// A gesture of a decorated knob.
struct Param {
  ParamMessage message;
};
// Window coordinates.
struct CursorMoved {
  float x = 0.0f;
  float y = 0.0f;
};
// The left button went up anywhere in the window.
struct MouseReleased {};
// The pointer left the window.
struct CancelDrag {};
struct Escape {};
// Sources are ModSource values, targets ModDestination ids, slots indices 0 and 1.
struct GrabSource {
  std::uint8_t source = 0;
};
struct HoverSource {
  std::uint8_t source = 0;
};
struct UnhoverSource {
  std::uint8_t source = 0;
};
struct HoverTarget {
  std::uint8_t target = 0;
};
struct UnhoverTarget {
  std::uint8_t target = 0;
};
struct ClickTarget {
  std::uint8_t target = 0;
};
struct Hover {
  std::uint64_t slot = 0;
};
struct Unhover {
  std::uint64_t slot = 0;
};
struct AddRoute {};
struct ClearSlot {
  std::uint64_t slot = 0;
};
struct DismissNotice {};

}  // namespace mod_page

// The variant index is the message's number (Param = 0 ... DismissNotice = 15).
using ModPageMessage =
    std::variant<mod_page::Param, mod_page::CursorMoved, mod_page::MouseReleased,
                 mod_page::CancelDrag, mod_page::Escape, mod_page::GrabSource,
                 mod_page::HoverSource, mod_page::UnhoverSource, mod_page::HoverTarget,
                 mod_page::UnhoverTarget, mod_page::ClickTarget, mod_page::Hover, mod_page::Unhover,
                 mod_page::AddRoute, mod_page::ClearSlot, mod_page::DismissNotice>;

}  // namespace faceplate
