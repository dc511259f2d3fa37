/*
 * Derives a bit mask of character tags from a preset's sound, and turns such a mask into names in
 * bit order.
 */
#include "sigwork/presets/character_tag.hpp"

namespace sigwork {

std::uint16_t character_tags(const PresetSound& sound) {
  std::uint16_t mask = tag_bit(CharacterTag::Sustained);
  if (sound.model == OrganModel::Compact) {
    const bool bright = sound.tab[2] || sound.tab[3] || sound.tab[5] || sound.mtb[4];
    mask |= tag_bit(bright ? CharacterTag::Bright : CharacterTag::Dark);
  } else {
    // A NaN sum counts as not 0, and is not bright either.
    const float upper = sound.slider[2] + sound.slider[3];
    // An upper sum between 0 and 10, such as 4 + 5 = 9, gets neither Bright nor Dark. Dark needs
    // an upper sum of exactly 0 and something in the first two sliders.
    if (upper != 0.0f) {
      if (upper >= 10.0f) mask |= tag_bit(CharacterTag::Bright);
    } else if (sound.slider[0] + sound.slider[1] > 0.0f) {
      mask |= tag_bit(CharacterTag::Dark);
    }
  }
  if (sound.effects.reverb_mix >= 0.3f || sound.vibrato) mask |= tag_bit(CharacterTag::Wide);
  return mask;
}

std::vector<std::string_view> character_tag_names(std::uint16_t mask) {
  std::vector<std::string_view> names;
  // Bits at or above k_character_tag_count are ignored.
  for (std::size_t bit = 0; bit < k_character_tag_count; ++bit) {
    if ((mask >> bit) & 1u) names.push_back(k_character_tag_names[bit]);
  }
  return names;
}

}  // namespace sigwork
