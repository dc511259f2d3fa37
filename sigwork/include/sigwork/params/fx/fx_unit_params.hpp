#pragma once
// The parameter blocks of the eight effect units, of one chain slot and of one
// XY pad. Fields are in the order the host lists them; the framework's atomic
// values make every field readable on any thread.

#include <plugkit/bool_param.hpp>
#include <plugkit/enum_param.hpp>
#include <plugkit/float_param.hpp>
#include <plugkit/int_param.hpp>

#include <cstdint>
#include <optional>

#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

// Each unit block takes its defaults from a sound's effect settings; its "On"
// defaults to on exactly when the unit's mix there is above 0.

struct FilterParams {
  explicit FilterParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::EnumParam mode;     // FilterMode
  plugkit::FloatParam cutoff;  // Hz
  plugkit::FloatParam res;
  plugkit::FloatParam mix;
};

struct DistortionParams {
  explicit DistortionParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::FloatParam drive;
  plugkit::FloatParam tone;
  plugkit::FloatParam mix;
  plugkit::EnumParam shape;  // DistortionShape
  plugkit::FloatParam bias;
  plugkit::FloatParam lcut;   // Hz
  plugkit::FloatParam pres;   // dB
  plugkit::FloatParam xover;  // Hz
  plugkit::FloatParam keep;
};

struct ChorusParams {
  explicit ChorusParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::FloatParam rate;   // Hz
  plugkit::EnumParam sync;    // SyncDivision; Free uses the rate
  plugkit::FloatParam depth;  // ms
  plugkit::FloatParam delay;  // ms
  plugkit::FloatParam mix;
  plugkit::IntParam voices;  // 1..4
  plugkit::FloatParam spread;
  plugkit::EnumParam shape;   // LfoShape
  plugkit::FloatParam phase;  // degrees
  plugkit::FloatParam tone;   // Hz; 20000 is off
  plugkit::FloatParam drift;
};

struct FlangerParams {
  explicit FlangerParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::FloatParam rate;   // Hz
  plugkit::EnumParam sync;    // SyncDivision; Free uses the rate
  plugkit::FloatParam depth;  // ms
  plugkit::FloatParam delay;  // ms
  plugkit::FloatParam fb;
  plugkit::FloatParam mix;
  plugkit::EnumParam shape;   // LfoShape
  plugkit::FloatParam phase;  // degrees
  plugkit::FloatParam damp;   // Hz
};

struct DelayParams {
  explicit DelayParams(const FxSettings& fx);

  // The delay time in seconds that the sync division gives at `bpm` (below 1,
  // or not finite, counts as 1), clamped to the "Delay Time" range; nothing
  // when the sync is free (or not a division), so the "time" value applies.
  // Audio and editor threads.
  std::optional<float> synced_time(float bpm) const noexcept;

  plugkit::BoolParam on;
  plugkit::EnumParam type;   // DelayType
  plugkit::EnumParam sync;   // SyncDivision; Free uses the time
  plugkit::FloatParam time;  // s
  plugkit::FloatParam fb;
  plugkit::FloatParam lcut;  // Hz
  plugkit::FloatParam hcut;  // Hz
  plugkit::FloatParam mix;
};

struct ReverbParams {
  explicit ReverbParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::EnumParam type;  // ReverbType
  plugkit::FloatParam size;
  plugkit::FloatParam damp;
  plugkit::FloatParam width;
  plugkit::FloatParam mix;
  plugkit::FloatParam pre;  // s, shown in ms; not part of a sound (default 0)
};

struct EqParams {
  explicit EqParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::FloatParam lcut;   // Hz; 20 is off
  plugkit::FloatParam lfreq;  // Hz
  plugkit::FloatParam lgain;  // dB
  plugkit::FloatParam mfreq;  // Hz
  plugkit::FloatParam mgain;  // dB
  plugkit::FloatParam mq;
  plugkit::FloatParam hfreq;  // Hz
  plugkit::FloatParam hgain;  // dB
  plugkit::FloatParam hcut;   // Hz; 20000 is off
  plugkit::FloatParam mix;
};

struct RotaryParams {
  explicit RotaryParams(const FxSettings& fx);

  plugkit::BoolParam on;
  plugkit::EnumParam speed;  // RotarySpeed
  plugkit::BoolParam brake;
  plugkit::FloatParam dist;    // m
  plugkit::FloatParam spread;  // degrees
  plugkit::FloatParam bal;
  plugkit::FloatParam mix;
};

// One chain slot: the effect kind + 1 in it (0..15; values outside 1..8 are
// legal and resolved by normalize_fx_order). Hidden and not automatable.
struct FxSlotParams {
  // slot_number counts from 1; default_value is the stored kind + 1.
  FxSlotParams(int slot_number, int default_value);

  plugkit::IntParam kind;
};

// One effect's XY pad: two indices (0..15) into the effect's knob list.
// Hidden and not automatable.
struct FxPadParams {
  FxPadParams();

  plugkit::IntParam x;
  plugkit::IntParam y;
};

}  // namespace sigwork
