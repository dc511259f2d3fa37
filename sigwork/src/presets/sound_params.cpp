/*
 * Builds a preset sound from the current parameters, reading the organ controls without their
 * modulation. Tabs and sliders are both copied whichever model is selected, so a snapshot keeps
 * the settings of the unselected model too.
 */
#include "sigwork/presets/sound_params.hpp"

#include "sigwork/presets/preset_gain.hpp"

namespace sigwork {

PresetSound current_sound(const SoundParams& params) {
  PresetSound sound;
  for (std::size_t i = 0; i < sound.slider.size(); ++i) {
    sound.slider[i] = params.slider[i]->unmodulated_value();
  }
  sound.click = params.click->unmodulated_value();
  // The sound stores decibels: a gain of 0.1 gives -20, and a gain of 0 gives -100, which
  // `gain_from_db` turns back into 0.
  sound.gain_db = gain_to_db(params.gain->unmodulated_value());
  sound.effects = params.fx->preset_section();
  for (std::size_t i = 0; i < sound.tab.size(); ++i)
    sound.tab[i] = params.tab[i]->unmodulated_value();
  for (std::size_t i = 0; i < sound.mtb.size(); ++i)
    sound.mtb[i] = params.mtb[i]->unmodulated_value();
  sound.vibrato_fast = params.vib_fast->unmodulated_value();
  sound.vibrato_heavy = params.vib_heavy->unmodulated_value();
  sound.bass_level = enum_from_index<BassLevel>(params.bass_level->unmodulated_index());
  // An index other than 1 counts as Continental.
  sound.model =
      params.model->unmodulated_index() == 1 ? OrganModel::Compact : OrganModel::Continental;
  sound.vibrato = params.vib_on->unmodulated_value();
  return sound;
}

}  // namespace sigwork
