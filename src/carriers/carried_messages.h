#ifndef VELQORA_CARRIERS_CARRIED_MESSAGES_H_
#define VELQORA_CARRIERS_CARRIED_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dump/byte_source.h"
#include "dump/timbre_name.h"

namespace velqora {

// The first damage a carrier reader met, at a file offset, with the fault in
// plain words ("track 2 runs past the end of the file").
struct carrier_damage {
  std::size_t offset = 0;
  std::string fault;
};

// A byte as two upper-case hex digits, as faults name status bytes and
// addresses ("status F4", "address 05 00 90").
std::string hex_byte(std::uint8_t byte);

// A run of the carried stream: the file's own bytes from `file_offset` on,
// or bytes the reader made (a DT1 frame around stored data, a message built
// from controller writes), kept at `made_offset` and standing for the file
// bytes from `file_offset` on. A run ends where the next begins.
struct stream_run {
  static constexpr std::size_t file_bytes = SIZE_MAX;

  std::size_t stream_offset = 0;
  std::size_t file_offset = 0;
  std::size_t made_offset = file_bytes;
};

// The system-exclusive messages a file carries, as the bytes a .syx file of
// the same set-up would hold: F0 ... F7 each, one after the other, in the
// order the device receives them. The stream is not copied out of the file:
// it is a list of runs of the file's bytes and of the few bytes a reader
// made, read through `carried_source`.
class carried_messages {
 public:
  // Appends `size` bytes of the file from `file_offset` on; a run that goes
  // on where the last one ended extends it.
  void add_file_bytes(std::size_t file_offset, std::size_t size);
  // Appends bytes the reader made, standing for the file bytes from
  // `file_offset` on.
  void add_made_bytes(std::span<const std::uint8_t> bytes,
                      std::size_t file_offset);
  void reserve(std::size_t runs) { runs_.reserve(runs); }
  // Moves every file offset on by `base`: the runs of a file read from
  // within a container become runs of the container.
  void shift(std::size_t base);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::vector<stream_run>& runs() const { return runs_; }

  // The file offset of a stream byte: the run holding it, plus the distance
  // from the run's start. Past the end, the end of the last run.
  std::size_t file_offset(std::size_t stream_offset) const;
  // Copies stream bytes from `stream_offset` on into `into`; returns how
  // many, fewer at the end of the stream. `file` is the one read.
  std::size_t copy(byte_span file, std::size_t stream_offset,
                   std::span<std::uint8_t> into) const;
  // The whole stream as bytes, for checks and small inputs.
  std::vector<std::uint8_t> bytes(byte_span file) const;
  // The index of the run holding stream byte `stream_offset` (the last run
  // for one past the end); the number of runs before the first run.
  std::size_t run_at(std::size_t stream_offset) const;
  // The bytes of run `index`.
  byte_span run_bytes(byte_span file, std::size_t index) const;

  // The first damage; everything before it was read.
  std::optional<carrier_damage> damage;

 private:
  std::vector<stream_run> runs_;
  std::vector<std::uint8_t> made_;
  std::size_t size_ = 0;
};

// Reads a carried stream as a dump, run by run, from the file and the
// reader's made bytes; both must outlive it.
class carried_source final : public byte_source {
 public:
  carried_source(byte_span file, const carried_messages& carried)
      : file_(file), carried_(carried) {}

  std::size_t read(std::span<std::uint8_t> into) override;
  bool failed() const override { return false; }
  bool rewind() override {
    run_ = 0;
    within_ = 0;
    return true;
  }
  // Goes on from stream byte `stream_offset`: the end when it is past it.
  void seek(std::size_t stream_offset);

 private:
  byte_span file_;
  const carried_messages& carried_;
  std::size_t run_ = 0;
  std::size_t within_ = 0;
};

// A file the reader cannot take at all, with the reason in plain words, lower
// case and without a final period ("the header chunk is cut short").
struct carrier_refusal {
  std::string reason;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_CARRIED_MESSAGES_H_
