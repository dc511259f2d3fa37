#pragma once
// One organ keyboard: its keys, their contacts in motion and the busbar levels that turn the
// tone generator's 112 outputs into busbar signals. Built (allocated) off the audio thread;
// pressed, released, advanced and summed on the audio thread without allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "sigwork/synthesis/busbar/key_contact.hpp"

namespace sigwork {

// A contact's connection of one tone generator output to one busbar.
struct ContactFeed {
  float gain = 1.0f;
  std::uint8_t generator = 0;  // tone generator output, 0..111
  std::uint8_t busbar = 0;     // 0 .. busbars - 1
};

struct BusbarTap {
  float gain = 0.0f;
  std::uint16_t contact = 0;  // index in the keyboard's contact table
};

struct TapRange {
  std::uint32_t first = 0;
  std::uint16_t count = 0;
};

// The shape of a keyboard; `tag` seeds its contact positions and its random draws.
struct VoiceBankLayout {
  std::uint32_t tag = 0;
  std::size_t keys = 0;
  std::size_t contacts_per_key = 1;
  std::size_t busbars = 1;  // 1..k_max_busbars
};

inline constexpr VoiceBankLayout k_continental_manual_layout{0x636F6E74, 61, 4, 7};  // "cont"
inline constexpr VoiceBankLayout k_compact_manual_layout{0x636F6D70, 49, 3, 12};     // "comp"
inline constexpr VoiceBankLayout k_manual_bass_layout{0x626F7373, 12, 1, 1};         // "boss"

// First xorshift32 state of a keyboard: the first SplitMix64 output for the tag, upper half;
// 0xDEADBEEF when that is 0.
std::uint32_t bank_rng_seed(std::uint32_t tag) noexcept;
// Where contact c sits along the key travel, in [0, 1].
float contact_position(std::uint32_t tag, std::uint32_t c) noexcept;

class VoiceBank {
 public:
  static constexpr std::size_t k_generators = 112;
  static constexpr std::size_t k_max_busbars = 12;
  static constexpr std::size_t k_max_feeds = 4;
  // Most samples one busbar_sums_run call takes.
  static constexpr std::size_t k_max_run = 32;
  using BusbarSums = std::array<float, k_max_busbars>;

  // candidate_feeds[c] lists the wiring candidates of contact c (key-major: contact i of key r
  // is r * contacts_per_key + i); missing entries mean no feeds. A candidate is kept when its
  // generator is below 112, its busbar below the layout's count, its gain finite and the
  // contact has fewer than four kept feeds. Busbars are limited to 1..12 and the contact
  // count to 65536.
  VoiceBank(const VoiceBankLayout& layout,
            const std::vector<std::vector<ContactFeed>>& candidate_feeds);

  // Presses a key: ignored (nothing changes, not even the random state) when the row is
  // beyond the keyboard or already down; otherwise marks it down and arms its contacts.
  void press_key(std::size_t row, float velocity, const KeyContactSettings& settings) noexcept;
  // Releases a key that is down (velocity 0.5); ignored otherwise.
  void release_key(std::size_t row, const KeyContactSettings& settings) noexcept;
  // Releases every key that is down, rows ascending.
  void release_all_keys(const KeyContactSettings& settings) noexcept;
  // Arms contact i of a row for a press or a release (the draws advance even for a contact
  // beyond the table).
  void key_down(std::size_t row, std::size_t i, bool press, float velocity,
                const KeyContactSettings& settings) noexcept;
  // Every contact to level 0, idle and unlisted; no key down; busbar levels 0. Keeps the random
  // state, the coefficient cache, positions and slews.
  void clear() noexcept;

  // One sample for every moving contact; dt in seconds (a dt that is not positive and finite
  // freezes them).
  void advance_contacts(float dt) noexcept;
  // The busbar signals of this sample for the tone generator's outputs; entries at and above
  // busbars() are 0. Exactly 0 without computing while no contact moves and no key is down.
  // Each busbar sums level * tone over its generators in ascending order; outputs that no
  // contact feeds are not read (their levels stay 0).
  BusbarSums busbar_sums(std::span<const float, k_generators> tone) const noexcept;
  // busbar_sums of each of a run of samples, bit for bit, while no contact moves (the levels
  // stand through the run; with a contact moving nothing is written): tone[g * k_max_run + i]
  // is output g at sample i (generator-major, so that one vector holds one output at
  // consecutive samples), out[i] receives sample i's sums, i < min(out.size(), k_max_run).
  // A busbar adds only its cells of nonzero level: a level-0 product is +-0, which leaves a
  // sum of finite products that started at +0 unchanged. For that reason no sum is ever -0,
  // and an unread busbar (set_unread_busbars) is written as -0 without being summed.
  void busbar_sums_run(std::span<const float, k_generators * k_max_run> tone,
                       std::span<BusbarSums> out) const noexcept;
  // The busbars (bit b for busbar b) whose sums the model does not read while the mask stands
  // (it mixes them at a gain of exactly 0), so that busbar_sums_run leaves them out. Kept by
  // clear(); none at construction. busbar_sums() still sums every busbar.
  void set_unread_busbars(std::uint32_t mask) noexcept { unread_busbars_ = mask; }

  std::size_t keys() const noexcept { return layout_.keys; }
  std::size_t contacts_per_key() const noexcept { return layout_.contacts_per_key; }
  std::size_t busbars() const noexcept { return layout_.busbars; }
  std::uint32_t tag() const noexcept { return layout_.tag; }
  std::size_t contact_count() const noexcept { return contacts_.size(); }
  const KeyContact& contact(std::size_t c) const noexcept { return contacts_[c]; }
  // Kept feeds of contact c.
  std::span<const ContactFeed> feeds(std::size_t c) const noexcept {
    return {feeds_[c].feeds.data(), feeds_[c].count};
  }
  bool is_held(std::size_t row) const noexcept {
    return row < held_keys_.size() && held_keys_[row] != 0;
  }
  std::uint32_t held_count() const noexcept { return held_count_; }
  std::size_t active_count() const noexcept { return active_len_; }
  // Whether busbar_sums() reads the tone generator: some key is down or some contact moves.
  bool reads_tone() const noexcept { return active_len_ != 0 || held_count_ != 0; }
  std::uint32_t rng_state() const noexcept { return rng_state_; }
  // The tone generator outputs that some contact feeds: lowest .. end - 1 (0, 0 for none).
  std::pair<std::size_t, std::size_t> fed_generators() const noexcept { return fed_range_; }
  // The level of one busbar cell; 0 for a cell that no contact feeds.
  float busbar_level(std::size_t busbar, std::size_t generator) const noexcept;

 private:
  struct FeedList {
    std::array<ContactFeed, k_max_feeds> feeds{};
    std::uint8_t count = 0;
  };
  // Busbars are summed four at a time as the lanes of a group. A group steps through the
  // union of its busbars' fed generators, ascending; a busbar's own sum only skips cells whose
  // level is always 0. All groups advance together, one step each per row of steps; a group
  // with fewer steps is padded with steps of level 0.
  static constexpr std::size_t k_lanes = 4;
  static constexpr std::size_t k_max_groups = k_max_busbars / k_lanes;
  static constexpr std::uint32_t k_no_slot = 0xFFFFFFFFu;
  struct CoefCache {
    float dt = 0.0f;
    float slew = 0.0f;
    float coef = 1.0f;
  };

  std::uint32_t next_draw() noexcept;
  float slew_coefficient(float slew, float dt) noexcept;
  void refresh_cells(std::size_t c) noexcept;
  // Lists the run cells from the current levels.
  void list_run_cells() noexcept;
  // busbar_sums_run over Vectors * 4 samples (out.size() of them are written).
  template <std::size_t Vectors>
  void sum_run(const float* tone, std::span<BusbarSums> out) const noexcept;
  // sum_run for out.size() samples (1..k_max_run); also built for AVX2.
  void sum_run_any(const float* tone, std::span<BusbarSums> out) const noexcept;
  void sum_run_avx2(const float* tone, std::span<BusbarSums> out) const noexcept;
  // Groups the busbars into lanes and lays out their steps (allocates; construction only).
  void build_lane_groups();

  VoiceBankLayout layout_;
  std::vector<KeyContact> contacts_;
  std::vector<FeedList> feeds_;
  std::vector<std::uint16_t> active_;  // sized to the contact count; active_len_ in use
  std::size_t active_len_ = 0;
  std::vector<BusbarTap> taps_;
  std::vector<TapRange> tap_ranges_;  // busbars x 112
  std::size_t group_count_ = 0;
  std::size_t step_rows_ = 0;
  // Busbar of each lane of each group; k_max_busbars for a padding lane.
  std::array<std::uint8_t, k_max_groups * k_lanes> lane_busbars_{};
  // Row-major: the generator of every group's step in each row of steps.
  std::vector<std::uint8_t> step_generators_;
  // k_lanes levels per entry of step_generators_; padding entries stay 0.
  std::vector<float> step_levels_;
  std::pair<std::size_t, std::size_t> fed_range_{0, 0};
  std::vector<std::uint32_t> cell_slots_;  // busbars x 112: index in step_levels_ or k_no_slot
  // Every fed cell, busbar-major, generators ascending within a busbar.
  struct FedCell {
    std::uint32_t slot = 0;  // index in step_levels_
    std::uint8_t generator = 0;
    std::uint8_t busbar = 0;
  };
  std::vector<FedCell> fed_cells_;
  // The fed cells of nonzero level, in the order of fed_cells_, as busbar_sums_run reads them:
  // listed anew whenever the contacts come to rest (busbar_sums_run runs only then).
  struct RunCell {
    float level = 0.0f;
    std::uint32_t tone_offset = 0;  // generator * k_max_run
  };
  std::vector<RunCell> run_cells_;  // sized to fed_cells_
  // Busbar b's run cells are run_cells_[run_cell_first_[b] .. run_cell_first_[b + 1] - 1].
  std::array<std::uint32_t, k_max_busbars + 1> run_cell_first_{};
  std::uint32_t held_count_ = 0;
  std::uint32_t rng_state_ = 0;
  CoefCache coef_cache_;
  std::uint32_t unread_busbars_ = 0;
  bool avx2_ = false;  // the CPU runs sum_run_avx2()
  std::vector<std::uint8_t> held_keys_;
};

}  // namespace sigwork
