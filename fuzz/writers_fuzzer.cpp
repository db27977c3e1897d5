// libFuzzer target over the writers: a bank made from the input's bytes (a
// title of any bytes, names of any bytes, any channels, keys named or not,
// and a device memory written by a few data sets of any bytes) through one
// format of the table, which the input's last byte chooses. The file is read
// back by the parsers its readers stand for (libxml2, zlib, a JSON parser)
// and must parse, with the 128 programs where the format holds programs,
// the Domino and Cubase files in ASCII alone; the instrument definition
// keeps its 148 lines, and the listing has a line for every program. The
// set-up's .syx is data sets that a reading takes without an oddity and
// that, read back, write the same .syx; its .mid carries the same messages.
//
// The checks run in code built without the fuzzing's coverage
// (file_checks.h): instrumented, they cost an input more than the writing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bank/bank.h"
#include "carriers/standard_midi_file.h"
#include "dump/byte_source.h"
#include "dump/device_memory.h"
#include "dump/message_scan.h"
#include "dump/preset_timbres.h"
#include "dump/rhythm_setup.h"
#include "dump/timbre_name.h"
#include "file_checks.h"
#include "writers/formats.h"
#include "writers/listing.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// Takes bytes from the front of the input, and zeros once it is used up.
class bytes_in {
 public:
  bytes_in(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  // Bytes as a reading leaves them in a title or name: any, but carriage
  // returns and line feeds, which it makes spaces.
  std::string text(std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
      out.push_back(velqora::printable_byte(next()));
    }
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A few data sets of any 7-bit bytes to the areas the device keeps, or a
// reset, in the memory the set-up files are written from; the names placed
// by address or not.
void write_device_memory(bytes_in& in, velqora::bank& names) {
  static constexpr std::array<std::uint8_t, 7> areas = {
      velqora::system_area,
      velqora::timbre_memory_area,
      velqora::patch_memory_area,
      velqora::rhythm_setup_area,
      0x04,
      0x20,
      velqora::reset_area};
  for (int n = in.next() % 5; n > 0; --n) {
    std::array<std::uint8_t, 256> data{};
    velqora::dt1_message message;
    message.area = areas[in.next() % areas.size()];
    message.middle = in.next() & 0x7F;
    message.low = in.next() & 0x7F;
    const std::size_t size = in.next();
    for (std::size_t i = 0; i < size; ++i) data[i] = in.next() & 0x7F;
    message.data = velqora::byte_span(data).first(size);
    message.size = size;
    message.complete = true;
    names.setup.apply(message);
  }
  names.timbres_placed_by_address = in.next() % 2 != 0;
  names.patches_placed_by_address = in.next() % 2 != 0;
}

velqora::byte_span bytes_of(std::string_view file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

void require_setup_file(const velqora::names_format& format,
                        const velqora::bank& names, std::string_view file) {
  const velqora::names_format& syx_format = *velqora::format_named("syx");
  if (&format != &syx_format) {
    // The .mid: the same messages as the .syx, as a reader of MIDI files
    // takes them.
    const std::string syx = syx_format.write(names);
    if (syx.empty()) return;
    const auto reading = velqora::read_standard_midi_file(bytes_of(file));
    const auto* carried = std::get_if<velqora::carried_messages>(&reading);
    require(carried != nullptr);
    const std::vector<std::uint8_t> messages = carried->bytes(bytes_of(file));
    require(std::string_view(reinterpret_cast<const char*>(messages.data()),
                             messages.size()) == syx);
    return;
  }
  // The .syx: every message a whole data set that the reading takes as it
  // stands. Read back into a device's memory, they write the same file
  // again: the same bytes written, the same reset, the same title. (Where
  // the memory had no title, a data set that writes nothing comes first,
  // so that a display write opening the file is no title either. The two
  // files are compared rather than the two memories byte by byte, which
  // costs an input several times as much.)
  velqora::bank again;
  again.timbres_placed_by_address = names.timbres_placed_by_address;
  again.patches_placed_by_address = names.patches_placed_by_address;
  if (names.setup.opening_display().empty()) {
    again.setup.apply(velqora::dt1_message{.area = velqora::system_area});
  }
  velqora::memory_source source(bytes_of(file));
  velqora::message_reader reader(source, velqora::reading_rule::classic);
  velqora::dump_oddities oddities;
  velqora::framed_message message;
  while (reader.next(message, oddities)) {
    // Every message whole: the classic reading frames it as the device does.
    require(message.device == message.classic);
    again.setup.apply(*message.device);
  }
  require(oddities.wrong_checksum.count == 0 && oddities.cut_short.count == 0 &&
          oddities.other_device.count == 0 &&
          oddities.outside_memory.count == 0 &&
          oddities.real_time_bytes.count == 0);
  require(syx_format.write(again) == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // One format an input, so that each input is quick: the last byte
  // chooses, the listing counting as one more.
  const auto formats = velqora::names_formats();
  const std::size_t chosen =
      size > 0 ? data[size - 1] % (formats.size() + 1) : 0;

  bytes_in in(data, size);
  velqora::bank names;
  names.title = in.text(in.next() % 40);
  names.patches = velqora::initial_patch_list(velqora::preset_timbres());
  names.rhythm_keys =
      velqora::name_rhythm_keys(velqora::power_on_rhythm_setup(), {});
  // A few patches and keys get names of any bytes, from any source.
  for (int n = in.next() % 8; n > 0; --n) {
    const std::uint8_t slot = in.next() % velqora::patch_count;
    names.patches[slot] = {velqora::timbre_name::from_text(in.text(10)),
                           {velqora::name_source::kind::memory,
                            static_cast<std::uint8_t>(in.next() % 64)}};
  }
  for (int n = in.next() % 8; n > 0; --n) {
    const std::uint8_t key = in.next() % velqora::rhythm_key_count;
    if (in.next() % 4 == 0) {
      names.rhythm_keys[key].reset();
    } else {
      names.rhythm_keys[key] =
          velqora::named_key{velqora::timbre_name::from_text(in.text(10)),
                             {velqora::name_source::kind::rhythm,
                              static_cast<std::uint8_t>(in.next() % 63)}};
    }
  }
  for (auto& part : names.channels.parts) part = in.next() % 18;
  names.channels.rhythm = in.next() % 18;

  if (chosen == formats.size()) {
    const std::string listing = velqora::bank_listing(names);
    require(velqora::fuzzing::count_of(listing, '\n') >=
            velqora::patch_count + 5);
    return 0;
  }
  const velqora::names_format& format = formats[chosen];
  if (format.writes_setup) {
    write_device_memory(in, names);
    require_setup_file(format, names, format.write(names));
    return 0;
  }
  const std::string text = format.write(names);
  if (format.write_with_drums != nullptr) {
    // The instrument definition: its lines are its own; the fuller one
    // too. Neither can gain a line from a name.
    require(velqora::fuzzing::count_of(text, '\n') == 148);
    static_cast<void>(format.write_with_drums(names));
    return 0;
  }
  if (format.name == "json") {
    require(velqora::fuzzing::json_accepted(text));
    return 0;
  }
  const auto programs =
      velqora::fuzzing::names_file_programs(format.name, text);
  require(programs.has_value());
  require(*programs == 0 || *programs == velqora::patch_count);
  if (format.name == "domino" || format.name == "cubase") {
    require(velqora::fuzzing::all_ascii(text));
  }
  return 0;
}
