#include "web/web_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bank/bank.h"
#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "carriers/sci/game_folder.h"
#include "carriers/sci/sound_resource.h"
#include "dump/reading_rule.h"
#include "dump/recording_channels.h"
#include "songs/listed_song.h"
#include "web/web_folder.h"
#include "web/web_result.h"
#include "web/web_songs.h"
#include "writers/json_text.h"
#include "writers/song_midi.h"

namespace velqora::web {
namespace {

// The input last converted, kept for its songs: a file's bytes, or the
// folder's last request (its listing and every part read, for the set-up
// and for the songs); the bank, whose set-up leads each song's .mid, and
// the list of its songs (bank.songs).
struct loaded_input {
  bool folder = false;
  std::string name;
  std::vector<std::uint8_t> bytes;
  bank names;
  song_context context;
};

std::optional<loaded_input>& loaded() {
  static std::optional<loaded_input> input;
  return input;
}

// What the songs' readers need of a folder's set-up: a Sierra game's
// reverb table, from its patch 1, which its songs' reverb controller
// selects from (as the command line's song_input reads it).
song_context folder_songs_context(game_files& files) {
  song_context context;
  const auto found = find_game_setup(files);
  const auto* setup = std::get_if<game_setup>(&found);
  if (setup != nullptr && setup->what == game_setup::kind::patch_data) {
    context.sci_reverb = patch_reverb_table(setup->bytes);
  }
  return context;
}

// Keeps the input just converted for its songs; `names` holds their list.
void keep_input(bool folder, std::string_view name, byte_span bytes,
                bank&& names, song_context context = {}) {
  loaded_input& kept = loaded().emplace();
  kept.folder = folder;
  kept.name = std::string(name);
  kept.bytes.assign(bytes.begin(), bytes.end());
  kept.names = std::move(names);
  kept.context = context;
}

// Runs `act(source)` over the kept input's songs: a file's bytes, or the
// folder's listing and every part read.
template <typename act_on>
auto with_songs(loaded_input& kept, act_on act) {
  if (!kept.folder) {
    return act(song_source{kept.name, kept.bytes, nullptr, kept.context});
  }
  // The request parsed when it was kept.
  const folder_request request = *parse_request(kept.bytes);
  page_files files(request, true);
  return act(song_source{kept.name, {}, &files, kept.context});
}

// Song `index` of the list, read again alone, as `answer` makes it.
template <typename answer_of>
std::string one_song(std::uint32_t index, answer_of answer) {
  auto& kept = loaded();
  if (!kept || index >= kept->names.songs.size()) {
    return refusal_json("there is no such song");
  }
  const listed_song& row = kept->names.songs[index];
  if (!row.written()) return refusal_json(row.file + " is not written");
  return with_songs(*kept, [&](const song_source& source) {
    const std::optional<song_entry> entry = pick_song(source, index);
    if (!entry) return refusal_json(row.file + " could not be read again");
    return answer(kept->names, row, *entry);
  });
}

}  // namespace

// The stages of `velqora <file_name> <name>` on the file's bytes, in the
// command line's order, as JSON.
std::string convert(byte_span file, std::string_view file_name) {
  recording_channels out;
  const auto input = recognise_input(file, out);
  std::vector<listed_song> songs = list_songs({file_name, file, nullptr, {}});
  loaded().reset();
  if (!input) {
    // Refused as the command line refuses it; its songs, if it has any,
    // are still written, on the MT-32 as it powers on, as --songs writes
    // them after "Its songs are written without a set-up."
    if (!songs.empty()) {
      bank names = power_on_bank();
      names.songs = std::move(songs);
      keep_input(false, file_name, file, std::move(names));
    }
    return result_json(input, file_name, out);
  }
  bank names;
  std::string json =
      result_json(input, file_name, out, false, &names, std::move(songs));
  keep_input(false, file_name, file, std::move(names));
  return json;
}

// The stages of `velqora <folder> <name>` on the parts of the folder that
// the request holds, or what the core needs first.
std::string convert_folder(byte_span request_bytes) {
  const auto request = parse_request(request_bytes);
  if (!request) {
    recording_channels refused;
    refused.print("the page's request is malformed\n");
    return result_json(std::nullopt, "", refused);
  }
  page_files files(*request);
  recording_channels out;
  std::vector<std::uint8_t> storage;
  const auto input = recognise_folder(files, out, storage);
  if (!files.missing().empty()) {
    // Whether the folder is past the search for a Sierra game's set-up,
    // which reads a few parts of a few files, and is surveyed: then every
    // file's head is asked, and more of the archives, which the page reads
    // in fewer and larger reads.
    page_files sierra(*request);
    const bool survey =
        std::holds_alternative<no_game_setup>(find_game_setup(sierra)) &&
        sierra.missing().empty();
    return need_json(*request, files.missing(), survey);
  }
  // Then the songs, listed as --songs lists them: their parts are asked
  // too, every part that a round misses, before the result is made.
  page_files set_up(*request);
  const song_context context = folder_songs_context(set_up);
  page_files song_files(*request, true);
  std::vector<listed_song> songs =
      list_songs({request->folder, {}, &song_files, context});
  if (!song_files.missing().empty()) {
    return need_json(*request, song_files.missing(), false);
  }
  loaded().reset();
  if (!input) {
    // As a refused file's: its songs on the MT-32 as it powers on.
    if (!songs.empty()) {
      bank names = power_on_bank();
      names.songs = std::move(songs);
      keep_input(true, request->folder, request_bytes, std::move(names),
                 context);
    }
    return result_json(input, request->folder, out, true);
  }
  bank names;
  std::string json =
      result_json(input, request->folder, out, true, &names, std::move(songs));
  keep_input(true, request->folder, request_bytes, std::move(names), context);
  return json;
}

std::string songs() {
  const auto& kept = loaded();
  return songs_json(kept ? kept->names.songs : std::vector<listed_song>{});
}

std::string song_file(std::uint32_t index) {
  return one_song(index, [](const bank& names, const listed_song& row,
                            const song_entry& entry) {
    std::string json = "{\"status\":\"written\",\"file\":";
    append_json_string(json, row.file);
    json += ",\"bytes\":\"" +
            base64(write_song_midi(names, entry.name, entry.music)) + "\"}";
    return json;
  });
}

std::string song_events(std::uint32_t index) {
  return one_song(index, [](const bank& names, const listed_song& row,
                            const song_entry& entry) {
    return song_events_json(names, row.file, entry.music);
  });
}

std::string all_songs_zip() {
  auto& kept = loaded();
  if (!kept) return refusal_json("there are no songs");
  const auto& songs = kept->names.songs;
  return with_songs(*kept, [&](const song_source& source) {
    const auto written =
        std::count_if(songs.begin(), songs.end(),
                      [](const listed_song& song) { return song.written(); });
    std::string json =
        "{\"status\":\"written\",\"count\":" + std::to_string(written) +
        ",\"bytes\":\"";
    json += base64(songs_zip(kept->names, source, songs));
    return json + "\"}";
  });
}

}  // namespace velqora::web
