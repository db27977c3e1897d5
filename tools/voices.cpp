// Hand-written MT-32 timbres that make a sound: the parameter sets behind
// the voice:KIND:NAME script item.
//
// The byte layout is the device's timbre memory (Roland's MT-32 manual,
// Munt's TimbreParam): the 14-byte common block, then four partials of 58
// bytes. What makes a partial heard, as the device computes it:
// - its bit in the partial mute byte is set (bit 0 is partial 1);
// - its TVA level is above 0 and its TVA envelope levels are too: a level
//   of 0 from some point on ends the partial there, and a sustain level of 0
//   ends it on reaching the sustain;
// - its TVA velocity sensitivity is 50, no change with velocity, or a
//   little more, soft notes a little quieter: the device takes |s - 50| off
//   the level at velocity 64, and below 50 more still off loud notes (0, a
//   zeroed partial's, takes 50 to 100 of a partial's 155 base steps); its
//   TVA bias levels are 12, no cut at any key;
// - its TVF cutoff is 50 or more: there the wave is whole, and every step
//   below damps it further;
// - the structure of its pair is 0, two synthesized waves mixed, so that it
//   plays the square or sawtooth of its WG waveform and needs no PCM sample.
#include <array>
#include <cstddef>
#include <cstdint>

#include "dump_builder.h"

namespace velqora::dump_builder {
namespace {

// Offsets in a partial's 58 bytes.
enum : std::size_t {
  pitch_coarse = 0,          // 0-96; 36 plays the key as it is
  pitch_fine = 1,            // 0-100 cents, 50 in tune
  pitch_keyfollow = 2,       // 0-16; 11 is one semitone a key
  bender_enable = 3,         // 0-1
  waveform = 4,              // 0 square, 1 sawtooth
  pulse_width_velocity = 7,  // 0-14, 7 no change with velocity
  pitch_env_depth = 8,       // 0-10
  pitch_env_time = 11,       // times 1-4
  pitch_env_level = 15,      // levels 0-3 and the end level, 50 in tune
  lfo_rate = 20,             // 0-100
  lfo_depth = 21,            // 0-100
  lfo_mod_sensitivity = 22,  // 0-100, the modulation wheel's vibrato
  tvf_cutoff = 23,           // 0-100
  tvf_keyfollow = 25,        // 0-14; 11 follows the pitch
  tvf_bias_point = 26,
  tvf_bias_level = 27,  // 0-14, 7 no bias
  tvf_env_depth = 28,   // 0-100
  tvf_env_time = 32,    // times 1-5
  tvf_env_level = 37,   // levels 1-3 and sustain
  tva_level = 41,       // 0-100
  tva_velocity = 42,    // 0-100, 50 no change with velocity
  tva_bias_point_1 = 43,
  tva_bias_level_1 = 44,  // 0-12, 12 no cut
  tva_bias_point_2 = 45,
  tva_bias_level_2 = 46,
  tva_env_time = 49,   // times 1-5 (5: the release)
  tva_env_level = 54,  // levels 1-3 and sustain
};

constexpr std::size_t partial_size = 58;

// Times 1 to 5 (the fifth is the release) and levels 1 to 3 and sustain,
// each 0 to 100.
struct envelope {
  std::array<std::uint8_t, 5> time;
  std::array<std::uint8_t, 4> level;
};

struct partial_sound {
  std::uint8_t wave;      // 0 square, 1 sawtooth
  std::uint8_t coarse;    // 36 the key as played, 24 an octave down
  std::uint8_t fine;      // 50 in tune
  std::uint8_t level;     // TVA level
  std::uint8_t velocity;  // TVA velocity sensitivity, 50 to 60
  envelope amp;
  std::uint8_t cutoff;        // 50 a round wave, higher brighter
  std::uint8_t filter_depth;  // how far the TVF envelope opens it
  envelope filter;
  std::uint8_t vibrato;      // LFO depth
  std::uint8_t pitch_start;  // pitch envelope level 0, 50 in tune
  std::uint8_t pitch_depth;  // how far pitch_start is from the key
  std::uint8_t pitch_time;   // the time to come back to the key
};

struct voice {
  const char* kind;
  std::uint8_t partials;  // partial 1, or partials 1 and 2
  partial_sound first;
  partial_sound second;
};

constexpr envelope closed{{0, 0, 0, 0, 0}, {0, 0, 0, 0}};

// clang-format off
constexpr voice voices[] = {
    // Slow swell and long release; two sawtooths a few cents apart.
    {"pad", 2,
     {1, 36, 46, 90, 50, {{60, 40, 40, 40, 60}, {100, 95, 90, 90}},
      55, 30, {{60, 60, 60, 60, 60}, {100, 80, 70, 70}}, 6, 50, 0, 0},
     {1, 36, 54, 90, 50, {{65, 40, 40, 40, 60}, {100, 95, 90, 90}},
      55, 30, {{60, 60, 60, 60, 60}, {100, 80, 70, 70}}, 6, 50, 0, 0}},
    // Struck at once, then fading to a soft hold; a square and a quieter
    // square an octave up.
    {"keys", 2,
     {0, 36, 50, 95, 60, {{0, 30, 50, 60, 30}, {100, 80, 65, 55}},
      60, 40, {{0, 30, 50, 60, 30}, {100, 60, 40, 30}}, 0, 50, 0, 0},
     {0, 48, 50, 75, 60, {{0, 25, 45, 55, 30}, {100, 70, 55, 45}},
      55, 0, closed, 0, 50, 0, 0}},
    // A sawtooth swelling in a moment while the filter opens and settles.
    {"brass", 1,
     {1, 36, 50, 100, 60, {{30, 30, 30, 30, 35}, {100, 90, 85, 85}},
      52, 70, {{35, 40, 40, 40, 35}, {100, 70, 60, 60}}, 0, 50, 0, 0},
     {}},
    // An octave down, plucked: a fast fall to a low hold.
    {"bass", 1,
     {1, 24, 50, 100, 60, {{0, 25, 40, 50, 20}, {100, 75, 60, 50}},
      55, 60, {{0, 20, 35, 40, 20}, {100, 40, 20, 10}}, 0, 50, 0, 0},
     {}},
    // Plucked at the key's pitch, a faster fall than keys.
    {"pluck", 1,
     {1, 36, 50, 100, 60, {{0, 20, 35, 45, 25}, {100, 70, 55, 45}},
      60, 60, {{0, 15, 30, 40, 25}, {100, 40, 20, 10}}, 0, 50, 0, 0},
     {}},
    // A steady square with some vibrato, on at once, off at once.
    {"lead", 1,
     {0, 36, 50, 100, 55, {{0, 20, 20, 20, 20}, {100, 95, 95, 95}},
      75, 0, closed, 12, 50, 0, 0},
     {}},
    // A round square and a quieter one an octave and a fifth up, slightly
    // sharp: a bell's ring that fades slowly to a hold.
    {"bell", 2,
     {0, 36, 50, 95, 60, {{0, 40, 55, 65, 50}, {100, 80, 65, 55}},
      50, 0, closed, 0, 50, 0, 0},
     {0, 55, 53, 70, 60, {{0, 30, 45, 55, 45}, {100, 70, 55, 45}},
      50, 0, closed, 0, 50, 0, 0}},
    // Two squares an octave apart, held at full level while the key is down.
    {"organ", 2,
     {0, 36, 50, 90, 50, {{0, 10, 10, 10, 15}, {100, 100, 100, 100}},
      65, 0, closed, 0, 50, 0, 0},
     {0, 48, 50, 80, 50, {{0, 10, 10, 10, 15}, {100, 100, 100, 100}},
      60, 0, closed, 0, 50, 0, 0}},
    // A drum: an octave down, starting high and falling to the key, short.
    {"perc", 1,
     {0, 24, 50, 100, 60, {{0, 20, 30, 40, 15}, {100, 60, 45, 35}},
      70, 50, {{0, 15, 25, 30, 15}, {100, 30, 10, 5}}, 0, 75, 8, 25},
     {}},
    // An effect: a sawtooth that rises to the key and wobbles there.
    {"fx", 1,
     {1, 36, 50, 100, 55, {{20, 40, 40, 40, 40}, {100, 90, 85, 80}},
      60, 50, {{40, 50, 50, 50, 40}, {100, 80, 70, 70}}, 40, 20, 8, 60},
     {}},
};
// clang-format on

bytes partial_bytes(const partial_sound& s) {
  bytes out(partial_size, 0);
  out[pitch_coarse] = s.coarse;
  out[pitch_fine] = s.fine;
  out[pitch_keyfollow] = 11;
  out[bender_enable] = 1;
  out[waveform] = s.wave;
  // The pulse width (byte 6) stays 0, an even square, whatever the velocity.
  out[pulse_width_velocity] = 7;
  // The pitch starts at pitch_start and comes to the key (level 50) in
  // pitch_time, and stays there through the release.
  out[pitch_env_depth] = s.pitch_depth;
  out[pitch_env_time] = s.pitch_time;
  out[pitch_env_level] = s.pitch_start;
  for (std::size_t i = 1; i < 5; ++i) out[pitch_env_level + i] = 50;
  out[lfo_rate] = 60;
  out[lfo_depth] = s.vibrato;
  out[lfo_mod_sensitivity] = 30;
  out[tvf_cutoff] = s.cutoff;
  out[tvf_keyfollow] = 11;
  out[tvf_bias_point] = 64;
  out[tvf_bias_level] = 7;
  out[tvf_env_depth] = s.filter_depth;
  out[tva_level] = s.level;
  out[tva_velocity] = s.velocity;
  out[tva_bias_point_1] = 64;
  out[tva_bias_level_1] = 12;
  out[tva_bias_point_2] = 64;
  out[tva_bias_level_2] = 12;
  for (std::size_t i = 0; i < 5; ++i) {
    out[tvf_env_time + i] = s.filter.time[i];
    out[tva_env_time + i] = s.amp.time[i];
  }
  for (std::size_t i = 0; i < 4; ++i) {
    out[tvf_env_level + i] = s.filter.level[i];
    out[tva_env_level + i] = s.amp.level[i];
  }
  return out;
}

}  // namespace

std::vector<std::string_view> voice_kinds() {
  std::vector<std::string_view> kinds;
  for (const voice& v : voices) kinds.emplace_back(v.kind);
  return kinds;
}

std::optional<bytes> voice_parameters(std::string_view kind,
                                      std::string_view name) {
  for (const voice& v : voices) {
    if (kind != v.kind) continue;
    bytes out = padded_text(name, 10);
    // Both pairs two synthesized waves mixed (structure 0), the partials of
    // the voice let through, the normal envelope mode (held notes sustain).
    const std::uint8_t mute = v.partials == 2 ? 0b0011 : 0b0001;
    const bytes common = {0, 0, mute, 0};
    append(out, common);
    // The muted partials repeat partial 1, so that unmuting one on the
    // device plays the voice too.
    const bytes first = partial_bytes(v.first);
    const bytes second = v.partials == 2 ? partial_bytes(v.second) : first;
    for (const bytes* partial : {&first, &second, &first, &first}) {
      append(out, *partial);
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace velqora::dump_builder
