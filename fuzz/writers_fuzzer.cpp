// libFuzzer target over the writers: a bank made from the input's bytes (a
// title of any bytes, names of any bytes, any channels, keys named or not)
// through one format of the table, which the input's last byte chooses. The
// file is read back by the parsers its readers stand for (libxml2, zlib, a
// JSON parser) and must parse, with the 128 programs where the format holds
// programs, the Domino and Cubase files in ASCII alone; the instrument
// definition keeps its 148 lines, and the listing has a line for every
// program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "dump/preset_timbres.h"
#include "dump/rhythm_setup.h"
#include "dump/timbre_name.h"
#include "names_file_reading.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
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

  // One format an input, so that each input is quick: the last byte
  // chooses, the listing counting as one more.
  const auto formats = velqora::names_formats();
  const std::size_t chosen =
      size > 0 ? data[size - 1] % (formats.size() + 1) : 0;
  if (chosen == formats.size()) {
    const std::string listing = velqora::bank_listing(names);
    std::size_t lines = 0;
    for (const char c : listing) lines += c == '\n';
    require(lines >= velqora::patch_count + 5);
    return 0;
  }
  const velqora::names_format& format = formats[chosen];
  const std::string text = format.write(names);
  if (format.write_with_drums != nullptr) {
    // The instrument definition: its lines are its own; the fuller one
    // too. Neither can gain a line from a name.
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    require(lines == 148);
    static_cast<void>(format.write_with_drums(names));
    return 0;
  }
  if (format.name == "json") {
    // The parser's check without its tree, which costs an input more than
    // all the rest: what the tree holds, the unit tests read.
    require(nlohmann::json::accept(text));
    return 0;
  }
  const auto reading = velqora::testing::read_names_file(format.name, text);
  require(reading.has_value());
  require(reading->programs.empty() || reading->programs.size() == 128);
  if (format.name == "domino" || format.name == "cubase") {
    for (const char c : text) require(static_cast<unsigned char>(c) < 0x80);
  }
  return 0;
}
