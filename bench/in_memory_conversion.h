#ifndef VELQORA_BENCH_IN_MEMORY_CONVERSION_H_
#define VELQORA_BENCH_IN_MEMORY_CONVERSION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "dump/bank_title.h"
#include "dump/output_channels.h"
#include "dump_builder.h"
#include "writers/ins.h"

namespace velqora::bench {

// Counts what the stages say and keeps none of it.
class discarding_channels final : public output_channels {
 public:
  void print(std::string_view text) override { written += text.size(); }
  void log(std::string_view text) override { written += text.size(); }
  void warn(std::string_view text) override { written += text.size(); }
  std::size_t written = 0;
};

// The stages of a run on a file already in memory, whatever its carrier, up
// to the definition's text: the bytes made, so that none of it is optimised
// away.
inline std::size_t convert(const dump_builder::bytes& file) {
  discarding_channels out;
  const auto input = recognise_input(file, out);
  if (!input) return 0;
  std::string title = derive_bank_title(input->title_bytes(), "bench.syx",
                                        input->bank_name, out);
  return write_instrument_definition(read_bank(*input, std::move(title), out))
             .size() +
         out.written;
}

}  // namespace velqora::bench

#endif  // VELQORA_BENCH_IN_MEMORY_CONVERSION_H_
