/*
 * Turns each song a reader sends into the entry that lists and writers share. song_lister::list
 * settles the file name first, because the test against earlier entries needs it; unwritten_reason
 * later words the stored result.
 */
#include "songs/listed_song.h"

#include <algorithm>

#include "writers/song_midi.h"

namespace velqora {
namespace {

// Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are kept; a signed char would be
// negative and fall below 0x20.
bool refused_in_file_name(unsigned char c) {
  return c < 0x20 || c == 0x7F ||
         std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) !=
             std::string_view::npos;
}

char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string song_file_name(std::string_view name) {
  std::string file;
  file.reserve(name.size() + 4);
  for (const char c : name) {
    file.push_back(refused_in_file_name(static_cast<unsigned char>(c)) ? '_'
                                                                       : c);
  }
  // "." and ".." name folders; a name of dots alone is hidden or lost on
  // some systems.
  if (std::all_of(file.begin(), file.end(), [](char c) { return c == '.'; })) {
    // all_of also holds for an empty name, which gives "song.mid"; ".." gives "song...mid".
    file.insert(0, "song");
  }
  return file + ".mid";
}

bool same_file_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return folded(x) == folded(y); });
}

const listed_song& song_lister::list(const song_entry& entry) {
  listed_song listed;
  listed.file = song_file_name(entry.name);
  listed.source = entry.source;
  listed.what = entry.what;
  listed.reason = entry.reason;
  listed.name_taken =
      std::any_of(songs_.begin(), songs_.end(), [&](const listed_song& other) {
        // Unwritten songs hold no name: after a digital sound "a", music "a" is still written, and
        // a later music "A" is marked.
        return other.written() && same_file_name(other.file, listed.file);
      });
  if (entry.what == song_entry::outcome::music) {
    song_summary summary = summarize_song(entry.music);
    listed.length_ms = summary.length_ms;
    listed.channels = std::move(summary.channels);
    listed.programs = std::move(summary.programs);
  }
  songs_.push_back(std::move(listed));
  // Valid until the next call, when push_back may move the elements.
  return songs_.back();
}

void clear_if_all_silent(std::vector<listed_song>& songs) {
  if (std::all_of(songs.begin(), songs.end(), [](const listed_song& song) {
        return song.what == song_entry::outcome::no_music;
      })) {
    songs.clear();
  }
}

std::string unwritten_reason(const listed_song& song) {
  // The outcome is judged before the name, so a damaged song with a taken name still reports its
  // damage.
  switch (song.what) {
    case song_entry::outcome::music:
      break;
    case song_entry::outcome::no_music:
      return "nothing for the MT-32";
    case song_entry::outcome::digital:
      return "a digital sound";
    case song_entry::outcome::damaged:
      return "damaged: " + song.reason;
  }
  return song.name_taken ? "an earlier song has this name" : "";
}

}  // namespace velqora
