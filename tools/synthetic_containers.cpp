#include <string>

#include "dump_builder.h"

namespace velqora::dump_builder {
namespace {

// Each F0 ... F7 message of a raw dump of whole messages.
template <typename Visit>
void for_each_message(const bytes& dump, Visit visit) {
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t end = at + 1;
    while (dump[end] != 0xF7) ++end;
    visit(std::span<const std::uint8_t>(dump).subspan(at, end + 1 - at));
    at = end + 1;
  }
}

// The messages as events: a time, F0, the length and the bytes after F0.
bytes sysex_events(const bytes& dump, std::uint8_t time) {
  bytes events;
  for_each_message(dump, [&](std::span<const std::uint8_t> message) {
    events.push_back(time);
    events.push_back(0xF0);
    append(events,
           variable_length(static_cast<std::uint32_t>(message.size() - 1)));
    append(events, message.subspan(1));
  });
  return events;
}

}  // namespace

containers synthetic_containers(std::size_t size, std::uint32_t seed) {
  song_and_dump song = synthetic_song(size, seed);
  containers made;
  made.dump = std::move(song.dump);
  made.song = std::move(song.song);

  bytes riff;
  append_text(riff, "RMIDdata");
  append_little_endian(riff, static_cast<std::uint32_t>(made.song.size()), 4);
  append(riff, made.song);
  if (made.song.size() % 2 == 1) riff.push_back(0);
  append_text(made.riff_midi, "RIFF");
  append_little_endian(made.riff_midi, static_cast<std::uint32_t>(riff.size()),
                       4);
  append(made.riff_midi, riff);

  // One song, a tick between messages; an interval is a byte below 80.
  bytes events = sysex_events(made.dump, 1);
  append(events, bytes{0xFF, 0x2F, 0x00});
  bytes form;
  append_text(form, "XMIDEVNT");
  append_big_endian(form, static_cast<std::uint32_t>(events.size()));
  append(form, events);
  if (events.size() % 2 == 1) form.push_back(0);
  append_text(made.xmidi, "FORM");
  append_big_endian(made.xmidi, static_cast<std::uint32_t>(form.size()));
  append(made.xmidi, form);

  // Banks of the new layout, 64 KiB of whole messages at most each.
  append_text(made.work_file, "CAKEWALK");
  append(made.work_file, bytes{0x1A, 0x01, 0x03});
  bytes bank_data;
  std::uint16_t bank = 0;
  const auto close_bank = [&] {
    if (bank_data.empty()) return;
    const std::string name = "Bank " + std::to_string(bank);
    made.work_file.push_back(44);
    append_little_endian(
        made.work_file,
        static_cast<std::uint32_t>(2 + 4 + 2 + 1 + 1 + name.size() +
                                   bank_data.size()),
        4);
    append_little_endian(made.work_file, bank++, 2);
    append_little_endian(made.work_file,
                         static_cast<std::uint32_t>(bank_data.size()), 4);
    append(made.work_file, bytes{0x00, 0x00, 0x00});
    made.work_file.push_back(static_cast<std::uint8_t>(name.size()));
    append_text(made.work_file, name);
    append(made.work_file, bank_data);
    bank_data.clear();
  };
  for_each_message(made.dump, [&](std::span<const std::uint8_t> message) {
    if (bank_data.size() + message.size() > 0xFFFF) close_bank();
    append(bank_data, message);
  });
  close_bank();
  made.work_file.push_back(0xFF);

  // A capture never stopped: format 0, division 500, the track's length 0
  // and no end-of-track event.
  append_text(made.capture, "MThd");
  append_big_endian(made.capture, 6);
  for (const std::uint8_t byte : {0, 0, 0, 1, 0x01, 0xF4}) {
    made.capture.push_back(byte);
  }
  append_text(made.capture, "MTrk");
  append_big_endian(made.capture, 0);
  append(made.capture, sysex_events(made.dump, 0));
  return made;
}

}  // namespace velqora::dump_builder
