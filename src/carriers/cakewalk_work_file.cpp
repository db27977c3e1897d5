#include "carriers/cakewalk_work_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "carriers/byte_order.h"

namespace velqora {
namespace {

constexpr char signature[] = "CAKEWALK\x1A";
constexpr std::size_t signature_size = sizeof(signature) - 1;
// The signature, then the minor and the major version byte.
constexpr std::size_t header_size = signature_size + 2;
// The id byte and the 32-bit length.
constexpr std::size_t chunk_header_size = 5;
constexpr std::uint8_t end_chunk = 0xFF;

// A field of 1, 2 or 4 bytes.
std::uint32_t little_endian(byte_span file, std::size_t at, std::size_t size) {
  return size == 1 ? file[at] : size == 2 ? u16_at(file, at) : u32_at(file, at);
}

// Where the fields of a SysEx bank chunk lie, from the chunk's data on: the
// width of the bank number and of the data length, and how many bytes the
// fields take up to and with the name length.
struct bank_layout {
  std::size_t bank_width;
  std::size_t length_width;
  std::size_t fields_size;
};

std::optional<bank_layout> layout_of(std::uint8_t id) {
  switch (id) {
    case 6:  // bank, length, autosend, name length
      return bank_layout{1, 2, 1 + 2 + 1 + 1};
    case 20:  // bank, length, port and autosend, name length
      return bank_layout{2, 4, 2 + 4 + 1 + 1};
    case 44:  // bank, length, port, autosend, name length
      return bank_layout{2, 4, 2 + 4 + 2 + 1 + 1};
    default:
      return std::nullopt;
  }
}

// A bank that holds data: its place in the file, kept until all chunks are
// read since the banks go out in bank order.
struct found_bank {
  std::uint32_t number = 0;
  std::size_t data = 0;
  std::size_t size = 0;
  std::string name;
};

// Keeps the first damage by file offset; of two at one offset, the first
// noted.
void note(std::optional<carrier_damage>& first, std::size_t offset,
          std::string fault) {
  if (!first || offset < first->offset) {
    first = carrier_damage{offset, std::move(fault)};
  }
}

std::string bank_words(std::uint32_t number) {
  return "SysEx bank " + std::to_string(number);
}

// Reads the bank chunk at `chunk`, whose bytes the file holds up to `end`
// (its declared end, or the end of the file when it runs past it). Faults
// are noted at the chunk's offset.
std::optional<found_bank> read_bank(byte_span file, std::size_t chunk,
                                    std::size_t end, bool cut_by_file_end,
                                    const bank_layout& layout,
                                    std::optional<carrier_damage>& damage) {
  const std::size_t fields = chunk + chunk_header_size;
  if (end - fields < layout.fields_size) {
    note(damage, chunk,
         cut_by_file_end ? "a SysEx bank chunk runs past the end of the file"
                         : "a SysEx bank chunk is too short for its fields");
    return std::nullopt;
  }
  found_bank bank;
  bank.number = little_endian(file, fields, layout.bank_width);
  const std::uint32_t size =
      little_endian(file, fields + layout.bank_width, layout.length_width);
  const std::string words = bank_words(bank.number);
  if (cut_by_file_end) {
    note(damage, chunk, words + " runs past the end of the file");
  }
  const std::size_t name_size = file[fields + layout.fields_size - 1];
  const std::size_t name = fields + layout.fields_size;
  if (end - name < name_size) {
    note(damage, chunk, "the name of " + words + " runs past its chunk");
    return std::nullopt;
  }
  const auto* name_bytes = reinterpret_cast<const char*>(file.data() + name);
  bank.name.assign(name_bytes,
                   std::find(name_bytes, name_bytes + name_size, '\0'));
  bank.data = name + name_size;
  bank.size = std::min<std::size_t>(size, end - bank.data);
  if (bank.size < size) {
    note(damage, chunk, words + " names more bytes than its chunk holds");
  }
  return bank;
}

}  // namespace

bool is_cakewalk_work_file(byte_span file) {
  return file.size() >= signature_size &&
         std::memcmp(file.data(), signature, signature_size) == 0;
}

std::variant<work_file_banks, carrier_refusal> read_cakewalk_work_file(
    byte_span file) {
  if (!is_cakewalk_work_file(file)) {
    return carrier_refusal{"the file does not start with \"CAKEWALK\" and 1A"};
  }
  if (file.size() < header_size) {
    return carrier_refusal{"the header is cut short"};
  }

  work_file_banks out;
  std::optional<carrier_damage>& damage = out.carried.damage;
  std::vector<found_bank> banks;
  std::size_t position = header_size;
  bool ended = false;
  while (position < file.size()) {
    const std::size_t chunk = position;
    const std::uint8_t id = file[chunk];
    if (id == end_chunk) {
      ended = true;
      break;
    }
    if (file.size() - chunk < chunk_header_size) {
      note(damage, chunk, "the file ends inside a chunk header");
      break;
    }
    // Lengths are 32-bit, so a chunk's end fits in 64 bits everywhere.
    const std::uint64_t declared_end =
        std::uint64_t{chunk} + chunk_header_size + u32_at(file, chunk + 1);
    const bool cut_by_file_end = declared_end > file.size();
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(declared_end, file.size()));
    position = end;
    if (const auto layout = layout_of(id)) {
      auto bank = read_bank(file, chunk, end, cut_by_file_end, *layout, damage);
      if (bank && bank->size > 0) banks.push_back(std::move(*bank));
    } else if (cut_by_file_end) {
      note(damage, chunk, "a chunk runs past the end of the file");
    }
  }
  // The end chunk is missing when the chunks run to the end of the file
  // without one; damage noted at a chunk before stays the first.
  if (!ended && position == file.size()) {
    note(damage, file.size(), "the file ends without its end chunk");
  }

  std::stable_sort(banks.begin(), banks.end(),
                   [](const found_bank& a, const found_bank& b) {
                     return a.number < b.number;
                   });
  out.carried.reserve(banks.size());
  for (const found_bank& bank : banks) {
    out.carried.add_file_bytes(bank.data, bank.size);
  }
  if (!banks.empty()) out.first_bank_name = std::move(banks.front().name);
  return out;
}

}  // namespace velqora
