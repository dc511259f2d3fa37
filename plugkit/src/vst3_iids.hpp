// The VST3 interface identifiers the wrapper answers to, and their comparison.
// Constants; any thread.
#pragma once

#include <pluginterfaces/base/fplatform.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace plugkit {

using Vst3Iid = std::array<char, 16>;

// The 16 bytes of an identifier given as four 32-bit words, in the platform's layout (COM order
// on Windows, plain big-endian words elsewhere).
constexpr Vst3Iid make_vst3_iid(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
                                std::uint32_t l4) noexcept {
  // Picks one byte of a word by its bit offset: b(0x22888DDB, 8) gives 0x8D.
  const auto b = [](std::uint32_t word, int shift) {
    return static_cast<char>((word >> shift) & 0xFF);
  };
  // In COM order the first word is byte-reversed, the second is two 16-bit halves that are each
  // reversed, and the last two words stay big-endian. So 0x22888DDB, 0x156E45AE becomes DB 8D 88
  // 22, 6E 15 AE 45.
  if constexpr (COM_COMPATIBLE) {
    return {b(l1, 0),  b(l1, 8),  b(l1, 16), b(l1, 24), b(l2, 16), b(l2, 24), b(l2, 0), b(l2, 8),
            b(l3, 24), b(l3, 16), b(l3, 8),  b(l3, 0),  b(l4, 24), b(l4, 16), b(l4, 8), b(l4, 0)};
  } else {
    // Here the same two words keep their written order: 22 88 8D DB, 15 6E 45 AE.
    return {b(l1, 24), b(l1, 16), b(l1, 8), b(l1, 0), b(l2, 24), b(l2, 16), b(l2, 8), b(l2, 0),
            b(l3, 24), b(l3, 16), b(l3, 8), b(l3, 0), b(l4, 24), b(l4, 16), b(l4, 8), b(l4, 0)};
  }
}

// All identifiers are built at compile time through make_vst3_iid, so the platform layout is
// decided in one place.
inline constexpr Vst3Iid k_iid_funknown =
    make_vst3_iid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr Vst3Iid k_iid_plugin_base =
    make_vst3_iid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Vst3Iid k_iid_plugin_factory =
    make_vst3_iid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Vst3Iid k_iid_plugin_factory2 =
    make_vst3_iid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Vst3Iid k_iid_component =
    make_vst3_iid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Vst3Iid k_iid_audio_processor =
    make_vst3_iid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Vst3Iid k_iid_process_context_requirements =
    make_vst3_iid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Vst3Iid k_iid_edit_controller =
    make_vst3_iid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Vst3Iid k_iid_midi_mapping =
    make_vst3_iid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
inline constexpr Vst3Iid k_iid_unit_info =
    make_vst3_iid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

// This and the three identifiers after it belong to the editor view and its run loop;
// Vst3Plugin::queryInterface does not answer to them.
inline constexpr Vst3Iid k_iid_plug_view =
    make_vst3_iid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Vst3Iid k_iid_plug_view_content_scale =
    make_vst3_iid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
inline constexpr Vst3Iid k_iid_run_loop =
    make_vst3_iid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline constexpr Vst3Iid k_iid_timer_handler =
    make_vst3_iid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// A null iid matches nothing, so the queryInterface methods can pass the host's pointer on
// unchecked. A non-null one must point to 16 readable bytes, which are compared raw and therefore
// in the platform's layout.
inline bool iid_equal(const void* iid, const Vst3Iid& expected) noexcept {
  return iid != nullptr && std::memcmp(iid, expected.data(), expected.size()) == 0;
}

}  // namespace plugkit
