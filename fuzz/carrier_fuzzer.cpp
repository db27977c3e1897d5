// libFuzzer target over one container reader, chosen when it is built
// (VELQORA_CARRIER: standard_midi_file, riff_midi, xmidi or
// cakewalk_work_file), fed any bytes whatever their first ones. Besides the
// sanitizers' checks it holds the reader to the contract of its stream:
// every run lies within the file or the reader's own bytes, the damage
// names an offset of the file, and the stream read run by run through a
// byte source in blocks is the stream as one buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "carriers/cakewalk_work_file.h"
#include "carriers/carried_messages.h"
#include "carriers/riff_midi.h"
#include "carriers/standard_midi_file.h"
#include "carriers/xmidi.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

std::variant<velqora::carried_messages, velqora::carrier_refusal> read(
    velqora::byte_span file) {
#define VELQORA_READER_standard_midi_file 1
#define VELQORA_READER_riff_midi 2
#define VELQORA_READER_xmidi 3
#define VELQORA_READER_cakewalk_work_file 4
#define VELQORA_READER_OF(name) VELQORA_READER_##name
#define VELQORA_READER(name) VELQORA_READER_OF(name)
#if VELQORA_READER(VELQORA_CARRIER) == 1
  return velqora::read_standard_midi_file(file);
#elif VELQORA_READER(VELQORA_CARRIER) == 2
  return velqora::read_riff_midi(file);
#elif VELQORA_READER(VELQORA_CARRIER) == 3
  return velqora::read_xmidi(file);
#elif VELQORA_READER(VELQORA_CARRIER) == 4
  auto reading = velqora::read_cakewalk_work_file(file);
  if (auto* refusal = std::get_if<velqora::carrier_refusal>(&reading)) {
    return std::move(*refusal);
  }
  return std::move(std::get<velqora::work_file_banks>(reading).carried);
#else
#error "VELQORA_CARRIER names no container reader"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const velqora::byte_span file(data, size);
  const auto reading = read(file);
  const auto* carried = std::get_if<velqora::carried_messages>(&reading);
  if (carried == nullptr) return 0;
  if (carried->damage) require(carried->damage->offset <= size);
  const auto& runs = carried->runs();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t end =
        r + 1 < runs.size() ? runs[r + 1].stream_offset : carried->size();
    require(runs[r].stream_offset < end);
    if (runs[r].made_offset == velqora::stream_run::file_bytes) {
      require(runs[r].file_offset <= size &&
              end - runs[r].stream_offset <= size - runs[r].file_offset);
    }
    require(carried->run_bytes(file, r).size() == end - runs[r].stream_offset);
  }
  const std::vector<std::uint8_t> whole = carried->bytes(file);
  require(whole.size() == carried->size());
  velqora::carried_source source(file, *carried);
  std::vector<std::uint8_t> streamed;
  std::vector<std::uint8_t> block(1 + (size > 0 ? data[0] % 61 : 0));
  while (const std::size_t got = source.read(block)) {
    streamed.insert(streamed.end(), block.begin(), block.begin() + got);
  }
  require(streamed == whole);
  return 0;
}
