/*
 * Builds the power-on key map as raw bytes and turns a given key map into one optional name per
 * key. Both rest on the same coding of a key's first byte, so the thresholds and the power-on
 * table must change together. Bank names are fixed while compiling, while memory timbre names are
 * copied from the catalog as it stands at the call.
 */
#include "dump/rhythm_setup.h"

#include <string_view>
#include <utility>

namespace velqora {
namespace {

// Position is meaning here: index 0 is R1 and timbre byte 64, index 62 is R63 and byte 126. A
// dropped row would still compile, shifting the later names and leaving the last one empty.
constexpr std::array<std::string_view, rhythm_bank_count> rhythm_bank_names = {
    "Acou BD",    "Acou SD",    "Acou HiTom", "AcouMidTom", "AcouLowTom",
    "Elec SD",    "Clsd HiHat", "OpenHiHat1", "Crash Cym",  "Ride Cym",
    "Rim Shot",   "Hand Clap",  "Cowbell",    "Mt HiConga", "High Conga",
    "Low Conga",  "Hi Timbale", "LowTimbale", "High Bongo", "Low Bongo",
    "High Agogo", "Low Agogo",  "Tambourine", "Claves",     "Maracas",
    "SmbaWhis L", "SmbaWhis S", "Cabasa",     "Quijada",    "OpenHiHat2",
    "Laughing",   "Screaming",  "Punch",      "Heartbeat",  "Footsteps1",
    "Footsteps2", "Applause",   "Creaking",   "Door",       "Scratch",
    "Windchime",  "Engine",     "Car-stop",   "Car-pass",   "Crash",
    "Siren",      "Train",      "Jet",        "Helicopter", "Starship",
    "Pistol",     "Machinegun", "Lasergun",   "Explosion",  "Dog",
    "Horse",      "Birds",      "Rain",       "Thunder",    "Wind",
    "Waves",      "Stream",     "Bubble",
};

constexpr name_table<rhythm_bank_count> rhythm_bank_table =
    make_name_table(rhythm_bank_names);

// Timbre bytes: below 64 a memory timbre, 64 to 126 the rhythm bank, 127
// and above nothing.
constexpr std::uint8_t first_bank_timbre = 64;
// Serves both as the byte written for silent keys and as the bound where naming stops.
constexpr std::uint8_t key_off = 127;

// The keys that sound at power-on, with the rhythm-bank timbre (R1 = 1).
constexpr std::pair<std::uint8_t, std::uint8_t> power_on_keys[] = {
    {35, 1},  {36, 1},  {37, 11}, {38, 2},  {39, 12}, {40, 6},  {41, 5},
    {42, 7},  {43, 5},  {44, 30}, {45, 4},  {46, 8},  {47, 4},  {48, 3},
    {49, 9},  {50, 3},  {51, 10}, {54, 23}, {56, 13}, {60, 19}, {61, 20},
    {62, 14}, {63, 15}, {64, 16}, {65, 17}, {66, 18}, {67, 21}, {68, 22},
    {69, 28}, {70, 25}, {71, 27}, {72, 26}, {73, 29}, {75, 24},
};

}  // namespace

// The table has static storage, so the reference stays valid for the whole run.
const name_table<rhythm_bank_count>& rhythm_bank_timbres() {
  return rhythm_bank_table;
}

rhythm_setup power_on_rhythm_setup() {
  std::array<std::uint8_t, rhythm_key_count * rhythm_key_size> bytes{};
  // Every key off at full level, centred, with reverb, until the table
  // below gives it a timbre.
  for (std::size_t k = 0; k < rhythm_key_count; ++k) {
    bytes[k * rhythm_key_size + 0] = key_off;
    bytes[k * rhythm_key_size + 1] = 100;
    bytes[k * rhythm_key_size + 2] = 7;
    bytes[k * rhythm_key_size + 3] = 1;
  }
  for (const auto& [key, timbre] : power_on_keys) {
    // Key 38 with timbre 2 puts 64 + 2 - 1 = 65 at byte (38 - 24) * 4 = 56. Keys in the table must
    // lie within 24 to 108, as the index is not checked.
    bytes[(key - first_rhythm_key) * rhythm_key_size] =
        static_cast<std::uint8_t>(first_bank_timbre + timbre - 1);
  }
  return rhythm_setup(bytes);
}

rhythm_key_names name_rhythm_keys(const rhythm_setup& setup,
                                  const custom_timbre_catalog& customs) {
  rhythm_key_names keys{};
  for (std::size_t k = 0; k < rhythm_key_count; ++k) {
    // Only the timbre byte decides the name, so a key with output level 0 is still named.
    const std::uint8_t timbre = setup.bytes()[k * rhythm_key_size];
    if (timbre < first_bank_timbre) {
      const timbre_name& name = customs.names[timbre];
      if (!name.blank()) {
        keys[k] = named_key{name, {name_source::kind::memory, timbre}};
      }
    } else if (timbre < key_off) {
      // Byte 65 gives number 1, "Acou SD": the stored source counts from 0, one below the R
      // number.
      const auto number = static_cast<std::uint8_t>(timbre - first_bank_timbre);
      keys[k] = named_key{rhythm_bank_table[number],
                          {name_source::kind::rhythm, number}};
    }
  }
  // Keys with byte 127 or more matched neither branch and stay empty, as key 52 does at power-on.
  return keys;
}

}  // namespace velqora
