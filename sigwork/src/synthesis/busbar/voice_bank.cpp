/*
 * Turns key presses into a level per busbar and generator, then mixes generator tones by those
 * levels into busbar sums. The constructor indexes the feeds both ways, contact to cells and cell
 * to contacts, and lays the cells out in lanes of four. Pressing or releasing a key only schedules
 * contact motion; advance_contacts carries it out and refreshes the levels. While contacts move,
 * busbar_sums serves one sample at a time from step_levels_; once active_ is empty,
 * busbar_sums_run can serve several samples from a compact list of non-zero cells.
 */
#include "sigwork/synthesis/busbar/voice_bank.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>

#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/random.hpp"

namespace sigwork {
namespace {

// Contact indices are stored as uint16_t in the taps and in active_, so 65536 contacts is the most
// they can address.
constexpr std::size_t k_max_contacts = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;
constexpr float k_release_velocity = 0.5f;
// Bounce windows: start within 1.1 ms of arrival, 0.03 .. 0.4 ms long.
constexpr float k_window_start_span = 0.0011f;
constexpr float k_window_min_length = 0.00003f;
constexpr float k_window_length_span = 0.00037f;
constexpr float k_bounce_click_threshold = 0.01f;
// Slew at click 0 and its reduction at click 1 (3 ms down to 0.045 ms).
constexpr float k_slew_at_click_zero = 0.003f;
constexpr float k_slew_click_span = 0.002955f;

// Busbar b's fed generators as a set.
using GeneratorSet = std::bitset<VoiceBank::k_generators>;

// The grouping of busbars into lane groups of four whose longest group has the fewest steps
// (a step per generator that some busbar of the group is fed from), by exhaustive search: at
// most 5775 groupings for twelve busbars, each tried once.
class LanePlanner {
 public:
  // The whole search runs here, so members() only reads the result. The group count rounds up: 9
  // busbars in lanes of 4 need 3 groups.
  LanePlanner(std::span<const GeneratorSet> fed, std::size_t lanes)
      : fed_(fed), lanes_(lanes), groups_((fed.size() + lanes - 1) / lanes) {
    unions_.resize(groups_);
    fill_.resize(groups_);
    group_of_.resize(fed.size());
    place(0, 0);
  }

  std::size_t groups() const noexcept { return groups_; }
  // The busbars of group g, ascending.
  std::vector<std::size_t> members(std::size_t group) const {
    std::vector<std::size_t> out;
    for (std::size_t b = 0; b < best_group_of_.size(); ++b) {
      if (best_group_of_[b] == group) out.push_back(b);
    }
    return out;
  }

 private:
  void place(std::size_t busbar, std::size_t rows) {
    // rows is the longest group so far and can only grow as busbars are added, so a branch that
    // already equals the best cannot beat it. Among equal groupings the first one found is kept.
    if (rows >= best_) return;
    if (busbar == fed_.size()) {
      best_ = rows;
      best_group_of_ = group_of_;
      return;
    }
    for (std::size_t g = 0; g < groups_; ++g) {
      if (fill_[g] == lanes_) continue;
      const bool empty = fill_[g] == 0;
      // The union is saved whole because an OR cannot be undone: another busbar of the group may
      // feed the same generators.
      const GeneratorSet before = unions_[g];
      unions_[g] |= fed_[busbar];
      ++fill_[g];
      group_of_[busbar] = g;
      place(busbar + 1, std::max(rows, unions_[g].count()));
      --fill_[g];
      unions_[g] = before;
      if (empty) break;  // every other empty group gives the same groupings
    }
  }

  std::span<const GeneratorSet> fed_;
  std::size_t lanes_;
  std::size_t groups_;
  std::vector<GeneratorSet> unions_;
  std::vector<std::size_t> fill_;
  std::vector<std::size_t> group_of_;
  std::vector<std::size_t> best_group_of_;
  std::size_t best_ = std::numeric_limits<std::size_t>::max();
};

// 4 * Groups busbar sums at once into out: lane k of group c adds
// levels[(r * Groups + c) * 4 + k] * tone[generators[r * Groups + c]] for rows r ascending.
// The lanes are independent IEEE sums, so a vectorising compiler computes each exactly as
// this loop states it. A cell left out (or a padding step) would only have added a level-0
// product, +-0, which leaves a sum that starts at +0 unchanged.
template <std::size_t Groups>
void sum_lanes(const float* levels, const std::uint8_t* generators, std::size_t rows,
               std::span<const float> tone, float* out) noexcept {
  constexpr std::size_t lanes = 4;
  float acc[Groups * lanes] = {};
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < Groups; ++c) {
      const std::size_t step = r * Groups + c;
      const float t = tone[generators[step]];
      for (std::size_t k = 0; k < lanes; ++k) acc[c * lanes + k] += levels[step * lanes + k] * t;
    }
  }
  // Summing in a local array spares the compiler from assuming that a write to out could change
  // levels.
  std::memcpy(out, acc, sizeof acc);
}

}  // namespace

std::uint32_t bank_rng_seed(std::uint32_t tag) noexcept {
  // Zero is a fixed point of xorshift, so a zero seed would make each later draw 0.
  const auto seed = static_cast<std::uint32_t>(splitmix64_first(tag) >> 32);
  return seed == 0 ? 0xDEADBEEFu : seed;
}

// Depends only on the tag and the contact index, so rebuilding a bank with the same tag gives the
// same positions. The top 53 bits are scaled to below 1, but the conversion to float can still
// round up to 1.
float contact_position(std::uint32_t tag, std::uint32_t c) noexcept {
  const std::uint64_t seed = ((std::uint64_t{c} + 1) * 0x9E3779B9ull) ^ std::uint64_t{tag};
  const double unit = static_cast<double>(splitmix64_first(seed) >> 11) * 0x1.0p-53;
  return std::min(static_cast<float>(unit), 1.0f);
}

VoiceBank::VoiceBank(const VoiceBankLayout& layout,
                     const std::vector<std::vector<ContactFeed>>& candidate_feeds)
    : layout_(layout) {
  layout_.busbars = std::clamp<std::size_t>(layout_.busbars, 1, k_max_busbars);
  layout_.contacts_per_key = std::clamp<std::size_t>(layout_.contacts_per_key, 1, k_max_contacts);
  // Capping the keys keeps the product below within k_max_contacts: with 9 contacts per key, at
  // most 7281 keys remain.
  layout_.keys = std::min(layout_.keys, k_max_contacts / layout_.contacts_per_key);
  const std::size_t count = layout_.keys * layout_.contacts_per_key;

  contacts_.resize(count);
  feeds_.resize(count);
  struct SortableTap {
    std::uint8_t busbar;
    std::uint8_t generator;
    BusbarTap tap;
  };
  std::vector<SortableTap> sortable;
  for (std::size_t c = 0; c < count; ++c) {
    contacts_[c].position = contact_position(layout_.tag, static_cast<std::uint32_t>(c));
    // A contact without a candidate list still gets a position and takes part in key motion, but
    // it feeds no cell.
    if (c >= candidate_feeds.size()) continue;
    FeedList& kept = feeds_[c];
    for (const ContactFeed& feed : candidate_feeds[c]) {
      if (feed.generator >= k_generators || feed.busbar >= layout_.busbars ||
          !std::isfinite(feed.gain) || kept.count >= k_max_feeds) {
        continue;
      }
      // The feed is recorded in both directions. refresh_cells goes from a contact to its cells
      // and then through the taps of each cell, so the two records must hold the same feeds.
      kept.feeds[kept.count++] = feed;
      sortable.push_back({feed.busbar, feed.generator, {feed.gain, static_cast<std::uint16_t>(c)}});
    }
  }
  // Sorting puts the taps of one cell side by side, which lets a first index and a count describe
  // them. Stability keeps contacts ascending within a cell, so its float sum has a fixed order.
  std::stable_sort(sortable.begin(), sortable.end(),
                   [](const SortableTap& a, const SortableTap& b) {
                     return a.busbar != b.busbar ? a.busbar < b.busbar : a.generator < b.generator;
                   });

  const std::size_t cells = layout_.busbars * k_generators;
  tap_ranges_.assign(cells, TapRange{});
  taps_.reserve(sortable.size());
  for (std::size_t t = 0; t < sortable.size(); ++t) {
    TapRange& range = tap_ranges_[sortable[t].busbar * k_generators + sortable[t].generator];
    if (range.count == 0) range.first = static_cast<std::uint32_t>(t);
    ++range.count;
    taps_.push_back(sortable[t].tap);
  }

  build_lane_groups();

  active_.assign(count, 0);
  held_keys_.assign(layout_.keys, 0);
  rng_state_ = bank_rng_seed(layout_.tag);
  avx2_ = cpu_has_avx2();
}

// Needs tap_ranges_ to be complete, since a cell counts as fed when it has at least one tap. It
// assigns each fed cell a slot in step_levels_, then builds the busbar-ordered list for the run
// path.
void VoiceBank::build_lane_groups() {
  const std::size_t busbars = layout_.busbars;
  std::vector<GeneratorSet> fed(busbars);
  for (std::size_t b = 0; b < busbars; ++b) {
    for (std::size_t g = 0; g < k_generators; ++g)
      fed[b][g] = tap_ranges_[b * k_generators + g].count != 0;
  }
  GeneratorSet any;
  for (const GeneratorSet& set : fed) any |= set;
  fed_range_ = {0, 0};
  for (std::size_t g = 0; g < k_generators; ++g) {
    if (!any[g]) continue;
    // The end of the range is exclusive and at least 1 once a generator is found, so 0 still means
    // none so far.
    if (fed_range_.second == 0) fed_range_.first = g;
    fed_range_.second = g + 1;
  }
  // Busbars over the same generators share a group, so that its lanes work at every step.
  const LanePlanner plan(fed, k_lanes);
  group_count_ = plan.groups();

  // Each group's steps: its generators, ascending.
  std::array<std::vector<std::uint8_t>, k_max_groups> steps;
  // k_max_busbars marks a lane without a busbar; busbar_sums skips such lanes when it copies
  // results out.
  lane_busbars_.fill(static_cast<std::uint8_t>(k_max_busbars));
  step_rows_ = 0;
  for (std::size_t group = 0; group < group_count_; ++group) {
    const std::vector<std::size_t> members = plan.members(group);
    GeneratorSet all;
    for (std::size_t k = 0; k < members.size(); ++k) {
      lane_busbars_[group * k_lanes + k] = static_cast<std::uint8_t>(members[k]);
      all |= fed[members[k]];
    }
    for (std::size_t g = 0; g < k_generators; ++g) {
      if (all[g]) steps[group].push_back(static_cast<std::uint8_t>(g));
    }
    step_rows_ = std::max(step_rows_, steps[group].size());
  }

  cell_slots_.assign(busbars * k_generators, k_no_slot);
  step_generators_.assign(step_rows_ * group_count_, 0);
  for (std::size_t group = 0; group < group_count_; ++group) {
    for (std::size_t r = 0; r < step_rows_; ++r) {
      // Rows interleave the groups, matching the read order of sum_lanes. With 3 groups, row 2 of
      // group 1 is step 7, and its lane 2 is slot 7 * 4 + 2 = 30.
      const std::size_t step = r * group_count_ + group;
      // A padding step repeats the group's last generator (0 for a group without any).
      const std::vector<std::uint8_t>& own = steps[group];
      const std::uint8_t g = r < own.size() ? own[r] : own.empty() ? std::uint8_t{0} : own.back();
      step_generators_[step] = g;
      // A padding step hands out no slots, so refresh_cells never writes its levels and they stay
      // 0.
      if (r >= own.size()) continue;
      for (std::size_t k = 0; k < k_lanes; ++k) {
        const std::uint8_t busbar = lane_busbars_[group * k_lanes + k];
        if (busbar < busbars && fed[busbar][g]) {
          cell_slots_[busbar * k_generators + g] = static_cast<std::uint32_t>(step * k_lanes + k);
        }
      }
    }
  }
  step_levels_.assign(step_generators_.size() * k_lanes, 0.0f);

  // Visiting busbars in the outer loop leaves fed_cells_ sorted by busbar, which the single
  // forward pass in list_run_cells relies on.
  fed_cells_.clear();
  for (std::size_t b = 0; b < busbars; ++b) {
    for (std::size_t g = 0; g < k_generators; ++g) {
      const std::uint32_t slot = cell_slots_[b * k_generators + g];
      if (slot != k_no_slot) {
        fed_cells_.push_back({slot, static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
      }
    }
  }
  run_cells_.assign(fed_cells_.size(), RunCell{});
  list_run_cells();
}

// Packs the non-zero levels by busbar, so that the cells of busbar b lie from run_cell_first_[b]
// up to run_cell_first_[b + 1]. The extra last entry closes the final range, and unused busbars
// get empty ones. run_cells_ already has room for every fed cell, so nothing is allocated here.
void VoiceBank::list_run_cells() noexcept {
  std::size_t n = 0;
  std::size_t c = 0;
  for (std::size_t b = 0; b < k_max_busbars; ++b) {
    run_cell_first_[b] = static_cast<std::uint32_t>(n);
    for (; c < fed_cells_.size() && fed_cells_[c].busbar == b; ++c) {
      const float level = step_levels_[fed_cells_[c].slot];
      if (level == 0.0f) continue;
      // The run tone buffer holds k_max_run consecutive samples per generator, hence the
      // multiplied offset.
      run_cells_[n++] = {level, static_cast<std::uint32_t>(fed_cells_[c].generator * k_max_run)};
    }
  }
  run_cell_first_[k_max_busbars] = static_cast<std::uint32_t>(n);
}

float VoiceBank::busbar_level(std::size_t busbar, std::size_t generator) const noexcept {
  if (busbar >= layout_.busbars || generator >= k_generators) return 0.0f;
  const std::uint32_t slot = cell_slots_[busbar * k_generators + generator];
  return slot == k_no_slot ? 0.0f : step_levels_[slot];
}

std::uint32_t VoiceBank::next_draw() noexcept {
  return xorshift32_next(rng_state_);
}

// A key that is already held is ignored, so a repeated press neither restarts its contacts nor
// counts twice. No level changes until advance_contacts runs.
void VoiceBank::press_key(std::size_t row, float velocity,
                          const KeyContactSettings& settings) noexcept {
  if (row >= layout_.keys || held_keys_[row] != 0) return;
  held_keys_[row] = 1;
  ++held_count_;
  for (std::size_t i = 0; i < layout_.contacts_per_key; ++i) {
    key_down(row, i, true, velocity, settings);
  }
}

void VoiceBank::release_key(std::size_t row, const KeyContactSettings& settings) noexcept {
  if (row >= layout_.keys || held_keys_[row] == 0) return;
  held_keys_[row] = 0;
  if (held_count_ > 0) --held_count_;
  for (std::size_t i = 0; i < layout_.contacts_per_key; ++i) {
    key_down(row, i, false, k_release_velocity, settings);
  }
}

void VoiceBank::release_all_keys(const KeyContactSettings& settings) noexcept {
  for (std::size_t row = 0; row < layout_.keys; ++row) release_key(row, settings);
}

void VoiceBank::key_down(std::size_t row, std::size_t i, bool press, float velocity,
                         const KeyContactSettings& settings) noexcept {
  // The draws come before the index checks, so a contact rejected below still advances the random
  // sequence as an accepted one would.
  const float jitter = signed_unit_from_u32(next_draw());

  std::array<BounceWindow, KeyContact::k_max_bounces> windows{};
  std::uint8_t bounces = 0;
  if (settings.click_amount > k_bounce_click_threshold) {
    // Truncation turns a unit draw into 0 to 3 bounces: 0.5 gives 1.9995, hence one. k_max_bounces
    // must be at least 3 for the windows to fit.
    bounces = static_cast<std::uint8_t>(unit_from_u32(next_draw()) * 3.999f);
    for (std::size_t k = 0; k < bounces; ++k) {
      windows[k].start = unit_from_u32(next_draw()) * k_window_start_span;
      windows[k].end = windows[k].start + k_window_min_length +
                       unit_from_u32(next_draw()) * k_window_length_span;
    }
  }
  const std::uint32_t depth_draw = next_draw();

  // Both factors are below 2^16 + 1 once bounded, so the index cannot overflow.
  if (row >= contacts_.size() || i >= contacts_.size()) return;
  const std::size_t c = row * layout_.contacts_per_key + i;
  if (c >= contacts_.size()) return;
  KeyContact& contact = contacts_[c];

  const float click = clamp_or_low(settings.click_amount, 0.0f, 1.0f);
  // Velocity interpolates between the slow and fast travel times: 20 ms and 5 ms at velocity 0.5
  // give 12.5 ms. A release takes half of the result.
  float travel = settings.slow_travel +
                 clamp_or_low(velocity, 0.0f, 1.0f) * (settings.fast_travel - settings.slow_travel);
  if (!press) travel *= 0.5f;
  travel = max_or_floor(travel, 0.0f);

  contact.pressed = press;
  contact.elapsed = 0.0f;
  // The contact's position sets its share of the travel, so the contacts of one key arrive at
  // different times. Travel of 10 ms, position 0.5 and jitter 1 give 5.5 ms.
  contact.closing_delay = travel * contact.position * (1.0f + 0.1f * jitter);
  // Depth lies between half of click and the whole of it, and a release halves it again.
  contact.bounce_depth = (0.5f + 0.5f * unit_from_u32(depth_draw)) * click;
  if (!press) contact.bounce_depth *= 0.5f;
  contact.bounce_windows = windows;
  contact.bounces = bounces;
  contact.arrived = false;
  contact.slew = k_slew_at_click_zero - k_slew_click_span * click;

  // A contact still moving is already listed, so only its motion data is replaced and its level
  // carries on from where it was. One entry per contact at most means active_, sized to the
  // contact count, cannot overflow.
  if (!contact.listed && active_len_ < active_.size()) {
    contact.listed = true;
    active_[active_len_++] = static_cast<std::uint16_t>(c);
  }
}

// Silences the bank at once instead of scheduling releases, and leaves the random state as it is.
// The run cells must be listed again, because they hold copies of the levels just zeroed.
void VoiceBank::clear() noexcept {
  for (KeyContact& contact : contacts_) {
    contact.level = 0.0f;
    contact.arrived = true;
    contact.listed = false;
  }
  active_len_ = 0;
  std::fill(held_keys_.begin(), held_keys_.end(), std::uint8_t{0});
  held_count_ = 0;
  std::fill(step_levels_.begin(), step_levels_.end(), 0.0f);
  list_run_cells();
}

float VoiceBank::slew_coefficient(float slew, float dt) noexcept {
  // One cached entry serves successive contacts with equal slew and dt, which saves an expm1 for
  // each. The coefficient is 1 - exp(-dt / slew), about 0.632 when dt equals slew.
  if (slew == coef_cache_.slew && dt == coef_cache_.dt) return coef_cache_.coef;
  const float coef = -std::expm1(-dt / max_or_floor(slew, KeyContact::k_min_slew));
  coef_cache_ = {dt, slew, coef};
  return coef;
}

// Sums the cell afresh from its taps instead of adding the change, so rounding errors do not build
// up over many key strokes. A cell whose contacts are all back at level 0 thus returns to exactly
// 0, which list_run_cells tests for.
void VoiceBank::refresh_cells(std::size_t c) noexcept {
  const FeedList& list = feeds_[c];
  for (std::size_t f = 0; f < list.count; ++f) {
    const ContactFeed& feed = list.feeds[f];
    const std::size_t cell = feed.busbar * k_generators + feed.generator;
    const TapRange range = tap_ranges_[cell];
    float sum = 0.0f;
    if (std::size_t{range.first} + range.count <= taps_.size()) {
      for (std::size_t t = range.first; t < std::size_t{range.first} + range.count; ++t) {
        const BusbarTap& tap = taps_[t];
        if (tap.contact >= contacts_.size()) continue;
        const KeyContact& source = contacts_[tap.contact];
        sum += source.level * source.contact_gain * tap.gain;
      }
    }
    // Every fed cell has a slot: its feeds are what made the cell's taps.
    step_levels_[cell_slots_[cell]] = sum;
  }
}

void VoiceBank::advance_contacts(float dt) noexcept {
  // Written as a negated comparison so that a NaN dt is turned away as well.
  if (active_len_ == 0 || !(dt > 0.0f) || !std::isfinite(dt)) return;
  std::size_t i = 0;
  while (i < active_len_) {
    const std::size_t c = active_[i];
    bool remove = true;
    if (c < contacts_.size()) {
      KeyContact& contact = contacts_[c];
      const float coef = slew_coefficient(contact.slew, dt);
      // A true result takes the contact off the list. refresh_cells still runs for it below, so
      // that its last level reaches the cells.
      if (contact.step(dt, coef)) {
        contact.listed = false;
      } else {
        remove = false;
      }
      refresh_cells(c);
    }
    if (remove) {
      // The last entry fills the gap and i stays put, so the moved contact is still stepped in
      // this call.
      active_[i] = active_[active_len_ - 1];
      --active_len_;
    } else {
      ++i;
    }
  }
  // The run list is rebuilt only when the last contact settles. Until then it may be out of date,
  // and busbar_sums_run does not use it.
  if (active_len_ == 0) list_run_cells();
}

// Reads step_levels_ directly, so it gives current sums even while contacts are moving. Results
// come out in lane order and are then moved to the busbar that each lane serves.
VoiceBank::BusbarSums VoiceBank::busbar_sums(
    std::span<const float, k_generators> tone) const noexcept {
  BusbarSums sums{};
  if (!reads_tone()) return sums;
  std::array<float, k_max_groups * k_lanes> lane_sums{};
  const float* levels = step_levels_.data();
  const std::uint8_t* generators = step_generators_.data();
  switch (group_count_) {
    case 1:
      sum_lanes<1>(levels, generators, step_rows_, tone, lane_sums.data());
      break;
    case 2:
      sum_lanes<2>(levels, generators, step_rows_, tone, lane_sums.data());
      break;
    default:
      sum_lanes<3>(levels, generators, step_rows_, tone, lane_sums.data());
      break;
  }
  for (std::size_t lane = 0; lane < group_count_ * k_lanes; ++lane) {
    if (lane_busbars_[lane] < k_max_busbars) sums[lane_busbars_[lane]] = lane_sums[lane];
  }
  return sums;
}

// Computes Vectors * 4 consecutive samples of one busbar at a time. That can exceed out.size(), so
// tone must be readable up to the rounded length; the surplus sums are dropped.
template <std::size_t Vectors>
void VoiceBank::sum_run(const float* tone, std::span<BusbarSums> out) const noexcept {
  constexpr std::size_t lanes = 4;
  for (std::size_t b = 0; b < layout_.busbars; ++b) {
    if ((unread_busbars_ >> b) & 1u) continue;
    float acc[Vectors * lanes] = {};
    for (std::size_t c = run_cell_first_[b]; c < run_cell_first_[b + 1]; ++c) {
      const RunCell cell = run_cells_[c];
      const float* t = tone + cell.tone_offset;
      for (std::size_t i = 0; i < Vectors * lanes; ++i) acc[i] += cell.level * t[i];
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i][b] = acc[i];
  }
}

void VoiceBank::busbar_sums_run(std::span<const float, k_generators * k_max_run> tone,
                                std::span<BusbarSums> out) const noexcept {
  // While a contact is moving, out is left untouched, so the caller has to take its sums from
  // busbar_sums instead.
  if (active_len_ != 0) return;
  // Samples past k_max_run are not written, so a longer output has to be split into several calls.
  const std::span<BusbarSums> run = out.first(std::min(out.size(), k_max_run));
  // Every sample starts as 0 on every busbar, -0 on an unread one; sum_run writes the others.
  BusbarSums blank{};
  for (std::size_t b = 0; b < layout_.busbars; ++b) {
    // Adding -0 leaves any number as it was, even -0 itself, whereas adding +0 would turn -0 into
    // +0.
    if ((unread_busbars_ >> b) & 1u) blank[b] = -0.0f;
  }
  for (BusbarSums& sums : run) sums = blank;
  if (held_count_ == 0 || run.empty()) return;
  if (avx2_) {
    sum_run_avx2(tone.data(), run);
  } else {
    sum_run_any(tone.data(), run);
  }
}

void VoiceBank::sum_run_any(const float* tone, std::span<BusbarSums> out) const noexcept {
  // Rounds up to whole groups of four samples: 5 samples select sum_run<2>, which computes 8 and
  // writes 5.
  switch ((out.size() + 3) / 4) {
    case 1:
      return sum_run<1>(tone, out);
    case 2:
      return sum_run<2>(tone, out);
    case 3:
      return sum_run<3>(tone, out);
    case 4:
      return sum_run<4>(tone, out);
    case 5:
      return sum_run<5>(tone, out);
    case 6:
      return sum_run<6>(tone, out);
    case 7:
      return sum_run<7>(tone, out);
    default:
      return sum_run<8>(tone, out);
  }
}

// To be entered only when avx2_ is set, because a processor without AVX2 could not execute this
// variant. The loops are shared with the plain path, so a change to sum_run applies to both.
SIGWORK_AVX2_CLONE void VoiceBank::sum_run_avx2(const float* tone,
                                                std::span<BusbarSums> out) const noexcept {
  sum_run_any(tone, out);
}

}  // namespace sigwork
