/*
 * Builds the XML of a drum map in one string, from the bank's title, rhythm channel and rhythm key
 * names. write_cubase_drum_map settles title and channel once, writes an item for each note with
 * its name from key_name, then a second list giving the notes' order. int_value writes its value
 * unescaped, so text taken from the bank is escaped before it is put into a line.
 */
#include "writers/cubase_drums.h"

#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/xml_text.h"

namespace velqora {
namespace {

constexpr int note_count = 128;
// MIDI channel 10, where the rhythm part listens at power-on: the map's
// channel when the set-up leaves the rhythm part listening on none.
constexpr int power_on_rhythm_channel = 9;

// The result is already escaped and can stand directly inside an attribute. A note outside the
// rhythm keys and a rhythm key that holds nothing both give an empty string, so the caller writes
// its item the same way for every note.
std::string key_name(const bank& names, int note) {
  // The subtraction is done in int so that a note below first_rhythm_key gives a negative k, which
  // the next test catches; in an unsigned type it would wrap to a huge index.
  const int k = note - static_cast<int>(first_rhythm_key);
  if (k < 0 || k >= static_cast<int>(rhythm_key_count)) return "";
  const auto& key = names.rhythm_keys[static_cast<std::size_t>(k)];
  return key ? xml_escaped(readable_text(key->name.text())) : "";
}

void int_value(std::string& text, std::string_view indent,
               std::string_view name, const std::string& value) {
  line(text, indent, "<int name=\"", name, "\" value=\"", value, "\"/>");
}

}  // namespace

std::string write_cubase_drum_map(const bank& names) {
  const std::string title = xml_escaped(readable_title(names.title));
  // Channels count from 0 here: a rhythm value of 0 to 15 is written as it is, and 16 or more
  // becomes 9.
  const std::string channel =
      std::to_string(names.channels.rhythm < 16 ? names.channels.rhythm
                                                : power_on_rhythm_channel);
  std::string text;
  text.reserve(64 * 1024);
  line(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  line(text, "<DrumMap>");
  line(text, "   <string name=\"Name\" value=\"", title,
       " Drums\" wide=\"true\"/>");
  line(text, "   <list name=\"Quantize\" type=\"list\">");
  line(text, "      <item>");
  int_value(text, "         ", "Grid", "4");
  int_value(text, "         ", "Type", "0");
  line(text, "         <float name=\"Swing\" value=\"0\"/>");
  int_value(text, "         ", "Legato", "50");
  line(text, "      </item>");
  line(text, "   </list>");
  line(text, "   <list name=\"Map\" type=\"list\">");
  for (int note = 0; note < note_count; ++note) {
    const std::string number = std::to_string(note);
    line(text, "      <item>");
    int_value(text, "         ", "INote", number);
    // INote, ONote and DisplayNote get the same number, so note 36 stays 36 in all three.
    int_value(text, "         ", "ONote", number);
    int_value(text, "         ", "Channel", channel);
    line(text, "         <float name=\"Length\" value=\"200\"/>");
    int_value(text, "         ", "Mute", "0");
    int_value(text, "         ", "DisplayNote", number);
    int_value(text, "         ", "HeadSymbol", "0");
    int_value(text, "         ", "Voice", "0");
    int_value(text, "         ", "PortIndex", "0");
    line(text, "         <string name=\"Name\" value=\"", key_name(names, note),
         "\" wide=\"true\"/>");
    int_value(text, "         ", "QuantizeIndex", "0");
    line(text, "      </item>");
  }
  line(text, "   </list>");
  line(text, "   <list name=\"Order\" type=\"int\">");
  // The order is the identity, 0 to 127, and must cover the same notes as the items above.
  for (int note = 0; note < note_count; ++note) {
    line(text, "      <item value=\"", std::to_string(note), "\"/>");
  }
  line(text, "   </list>");
  line(text, "   <list name=\"OutputDevices\" type=\"list\">");
  line(text, "      <item>");
  line(text, "         <string name=\"DeviceName\" value=\"Default Device\"/>");
  line(text, "         <string name=\"PortName\" value=\"Default Port\"/>");
  line(text, "      </item>");
  line(text, "   </list>");
  int_value(text, "   ", "Flags", "0");
  line(text, "</DrumMap>");
  return text;
}

}  // namespace velqora
