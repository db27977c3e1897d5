/*
 * Builds a MIDI Name Document as XML text, from the outer elements inwards. It first assigns each
 * of the 16 channels to one of two name sets, then writes the set for the melodic parts with its
 * patch list, the set for the rhythm part, and last the note list that the rhythm set uses. These
 * pieces refer to each other by name, so each shared name is held in one constant or variable and
 * used at both ends.
 */
#include "writers/midnam.h"

#include <algorithm>
#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "writers/xml_text.h"

namespace velqora {
namespace {

constexpr int channel_count = 16;
constexpr std::string_view parts_set = "Parts";
constexpr std::string_view rhythm_set = rhythm_part_name;

// `channel` is 0 to 15: a part set to any value above listens on none.
bool part_listens_on(const midi_channels& channels, int channel) {
  // A part that is switched off holds a value that none of the channels 0 to 15 equals, so it
  // makes no channel available.
  return std::find(channels.parts.begin(), channels.parts.end(), channel) !=
         channels.parts.end();
}

bool rhythm_listens_on(const midi_channels& channels, int channel) {
  return channels.rhythm == channel;
}

// Channels are 0 to 15 here and 1 to 16 in the document.
template <typename Listens>
void available_channels(std::string& text, const midi_channels& channels,
                        Listens listens) {
  line(text, "      <AvailableForChannels>");
  for (int c = 0; c < channel_count; ++c) {
    line(text, "        <AvailableChannel Channel=\"", std::to_string(c + 1),
         "\" Available=\"", listens(channels, c) ? "true" : "false", "\"/>");
  }
  line(text, "      </AvailableForChannels>");
}

}  // namespace

std::string write_midnam_document(const bank& names) {
  // Escaped once here, and the two list names are built from the result. Escaping those again
  // would double the escapes and change the name that a reader sees.
  const std::string title = xml_escaped(readable_title(names.title));
  const std::string patch_list_name = title + std::string(patch_bank_suffix);
  const std::string note_list_name = title + std::string(drum_names_suffix);

  std::string text;
  text.reserve(16384);
  line(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(text,
       "<!DOCTYPE MIDINameDocument PUBLIC \"-//MIDI Manufacturers "
       "Association//DTD MIDINameDocument 1.0//EN\" "
       "\"http://www.midi.org/dtds/MIDINameDocument10.dtd\">");
  line(text, "<MIDINameDocument>");
  line(text, "  <Author>Velqora</Author>");
  line(text, "  <MasterDeviceNames>");
  line(text, "    <Manufacturer>Roland</Manufacturer>");
  line(text, "    <Model>", model_prefix, title, "</Model>");
  line(text, "    <CustomDeviceMode Name=\"Default\">");
  line(text, "      <ChannelNameSetAssignments>");
  for (int c = 0; c < channel_count; ++c) {
    // The rhythm part wins a channel that it shares with a melodic part. Every other channel goes
    // to the parts' set, even when no part listens there; the availability lists below make that
    // difference.
    line(text, "        <ChannelNameSetAssign Channel=\"",
         std::to_string(c + 1), "\" NameSet=\"",
         rhythm_listens_on(names.channels, c) ? rhythm_set : parts_set, "\"/>");
  }
  line(text, "      </ChannelNameSetAssignments>");
  line(text, "    </CustomDeviceMode>");

  line(text, "    <ChannelNameSet Name=\"", parts_set, "\">");
  available_channels(text, names.channels, part_listens_on);
  line(text, "      <PatchBank Name=\"", patch_list_name, "\">");
  line(text, "        <PatchNameList Name=\"", patch_list_name, "\">");
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    // Number counts from 1 and ProgramChange from 0: the first patch has Number 1 and
    // ProgramChange 0.
    line(text, "          <Patch Number=\"", std::to_string(k + 1),
         "\" Name=\"", xml_escaped(readable_patch_name(names.patches[k])),
         "\" ProgramChange=\"", std::to_string(k), "\"/>");
  }
  line(text, "        </PatchNameList>");
  line(text, "      </PatchBank>");
  line(text, "    </ChannelNameSet>");

  line(text, "    <ChannelNameSet Name=\"", rhythm_set, "\">");
  available_channels(text, names.channels, rhythm_listens_on);
  line(text, "      <UsesNoteNameList Name=\"", note_list_name, "\"/>");
  line(text, "    </ChannelNameSet>");

  line(text, "    <NoteNameList Name=\"", note_list_name, "\">");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // Only named keys become notes. The number comes from the position k, so gaps between named
    // keys do not shift the later ones.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, "      <Note Number=\"", std::to_string(first_rhythm_key + k),
           "\" Name=\"", xml_escaped(readable_text(key->name.text())), "\"/>");
    }
  }
  line(text, "    </NoteNameList>");
  line(text, "  </MasterDeviceNames>");
  line(text, "</MIDINameDocument>");
  return text;
}

}  // namespace velqora
