#pragma once
// Every effect setting of one sound: the per-sample snapshot that the engine
// hands to the effect units, and the effects section of a preset. Plain value.

#include <cstdint>

namespace sigwork {

struct FxSettings {
  // Distortion
  float dist_drive = 0.0f;
  float dist_tone = 0.0f;
  float dist_mix = 0.0f;
  float dist_bias = 0.0f;
  float dist_low_cut = 0.0f;   // Hz
  float dist_presence = 0.0f;  // dB
  float dist_xover = 0.0f;     // Hz
  float dist_keep = 0.0f;
  // Chorus
  float chorus_rate = 0.0f;   // Hz
  float chorus_depth = 0.0f;  // ms
  float chorus_delay = 0.0f;  // ms
  float chorus_mix = 0.0f;
  float chorus_spread = 0.0f;
  float chorus_phase = 0.0f;  // degrees
  float chorus_tone = 0.0f;   // Hz
  float chorus_drift = 0.0f;
  // Delay
  float delay_time = 0.0f;  // s
  float delay_feedback = 0.0f;
  float delay_mix = 0.0f;
  float delay_low_cut = 0.0f;   // Hz
  float delay_high_cut = 0.0f;  // Hz
  // Reverb
  float reverb_size = 0.0f;
  float reverb_damp = 0.0f;
  float reverb_width = 0.0f;
  float reverb_mix = 0.0f;
  // Flanger
  float flanger_rate = 0.0f;   // Hz
  float flanger_depth = 0.0f;  // ms
  float flanger_delay = 0.0f;  // ms
  float flanger_feedback = 0.0f;
  float flanger_mix = 0.0f;
  float flanger_phase = 0.0f;  // degrees
  float flanger_damp = 0.0f;   // Hz
  // Filter
  float fxfilter_cutoff = 0.0f;  // Hz
  float fxfilter_res = 0.0f;
  float fxfilter_mix = 0.0f;
  // EQ
  float eq_low_cut = 0.0f;
  float eq_low_freq = 0.0f;  // Hz
  float eq_low_gain = 0.0f;  // dB
  float eq_mid_freq = 0.0f;  // Hz
  float eq_mid_gain = 0.0f;  // dB
  float eq_mid_q = 0.0f;
  float eq_high_freq = 0.0f;  // Hz
  float eq_high_gain = 0.0f;  // dB
  float eq_high_cut = 0.0f;   // Hz
  float eq_mix = 0.0f;
  // Rotary
  float rotary_distance = 0.0f;  // m
  float rotary_spread = 0.0f;    // degrees
  float rotary_balance = 0.0f;
  float rotary_mix = 0.0f;
  // Mode bytes
  std::uint8_t rotary_speed = 0;  // RotarySpeed: 0 Stop, 1 Slow, 2 Fast
  bool rotary_brake = false;
  std::uint8_t chorus_voices = 1;  // 1..4
  std::uint8_t fxfilter_mode = 0;  // FilterMode: 0 Lowpass, 1 Highpass, 2 Bandpass, 3 Notch
  std::uint8_t delay_type = 0;     // DelayType: 0 Digital, 1 PingPong, 2 Tape, 3 Bbd
  std::uint8_t dist_shape = 0;     // DistortionShape: 0 Soft, 1 Hard, 2 Fold
  std::uint8_t reverb_type = 0;    // ReverbType: 0 Room, 1 Hall, 2 Plate
  std::uint8_t chorus_shape = 0;   // LfoShape: 0 Sine, 1 Triangle
  std::uint8_t flanger_shape = 0;  // LfoShape

  bool operator==(const FxSettings&) const = default;
};

}  // namespace sigwork
