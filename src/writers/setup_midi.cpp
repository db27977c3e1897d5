/*
 * Builds the set-up as a MIDI file in memory and reports how long sending it takes. The writer
 * gets bytes and times together from for_each_timed_setup_message, while the two reports read
 * schedule_setup, so file and figures agree only as long as both follow one schedule. The track is
 * built before the file's header chunks, since its own chunk has to state its length first.
 */
#include "writers/setup_midi.h"

#include <string_view>

#include "writers/midi_bytes.h"
#include "writers/setup_messages.h"

namespace velqora {
namespace {

constexpr std::uint16_t ticks_per_quarter = 500;
constexpr std::uint32_t microseconds_per_quarter = 500000;
constexpr std::string_view track_name = "MT-32 set-up";

}  // namespace

std::string write_setup_midi(const bank& names) {
  std::string track;
  append_quantity(track, 0);
  track.append("\xFF\x03", 2);
  append_quantity(track, track_name.size());
  track.append(track_name);
  append_quantity(track, 0);
  track.append("\xFF\x51\x03", 3);
  append_big_endian(track, microseconds_per_quarter, 3);

  std::uint64_t now = 0;
  const std::uint64_t end = for_each_timed_setup_message(
      names, [&](const setup_message& message, std::uint64_t time_ms) {
        const byte_span bytes = message.bytes();
        // Times count from the start of the send, a delta from the event before: messages at 0 and
        // 50 ms give deltas 0 and 50.
        append_quantity(track, time_ms - now);
        now = time_ms;
        track.push_back(static_cast<char>(bytes[0]));
        // F0 already stands before the length, so the length counts only what follows it, F7
        // included: 9 for a message of 10 bytes.
        append_quantity(track, bytes.size() - 1);
        track.append(bytes.begin() + 1, bytes.end());
      });
  append_quantity(track, end - now);
  track.append("\xFF\x2F\x00", 3);

  std::string file("MThd", 4);
  append_big_endian(file, 6, 4);
  append_big_endian(file, 0, 2);  // format 0
  append_big_endian(file, 1, 2);  // one track
  append_big_endian(file, ticks_per_quarter, 2);
  file.append("MTrk", 4);
  append_big_endian(file, track.size(), 4);
  file += track;
  return file;
}

std::uint64_t setup_send_ms(const bank& names) {
  return schedule_setup(names).end_ms;
}

std::string setup_midi_summary(const bank& names) {
  const setup_schedule schedule = schedule_setup(names);
  const std::size_t messages = schedule.messages.size();
  const std::uint64_t ms = schedule.end_ms;
  std::string millis = std::to_string(ms % 1000);
  // The remainder has one to three digits, so the count of zeros cannot go below 0: 2005 ms leaves
  // "5" and reads 2.005.
  millis.insert(0, 3 - millis.size(), '0');
  const std::string time = std::to_string(ms / 1000) + "." + millis;
  return "The set-up: " + std::to_string(messages) +
         (messages == 1 ? " message, " : " messages, ") + time +
         " s to send; start the music after it.\n";
}

}  // namespace velqora
