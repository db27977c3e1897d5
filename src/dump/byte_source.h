#ifndef VELQORA_DUMP_BYTE_SOURCE_H_
#define VELQORA_DUMP_BYTE_SOURCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dump/timbre_name.h"

namespace velqora {

// Where the reading takes a dump's bytes from, a block at a time, so that
// memory does not grow with the input. The front end reads files; the core
// and its tests read bytes already in memory.
class byte_source {
 public:
  // Copies the next bytes into the start of `into`: at least one and at most
  // `into.size()`, or none at the end of the input or once a read failed.
  virtual std::size_t read(std::span<std::uint8_t> into) = 0;
  // True once a read failed: the bytes given so far are not the whole input.
  virtual bool failed() const = 0;
  // Starts the input again from its first byte; false when it cannot be read
  // a second time (a pipe).
  virtual bool rewind() = 0;

 protected:
  ~byte_source() = default;
};

// Bytes in memory, handed out at most `block` bytes a read: a test can split
// a dump at every byte, as a slow pipe might.
class memory_source final : public byte_source {
 public:
  explicit memory_source(byte_span bytes, std::size_t block = SIZE_MAX)
      : bytes_(bytes), block_(block == 0 ? 1 : block) {}

  std::size_t read(std::span<std::uint8_t> into) override;
  bool failed() const override { return false; }
  bool rewind() override {
    position_ = 0;
    return true;
  }

 private:
  byte_span bytes_;
  std::size_t block_;
  std::size_t position_ = 0;
};

// An input whose first bytes are read ahead, so that the header test and the
// title can look at them before the reading proper; whoever reads it then
// gets those bytes first, so that an input read once (a pipe) loses none.
class head_first_source final : public byte_source {
 public:
  // The header and the display text of the first message.
  static constexpr std::size_t head_size = 28;

  explicit head_first_source(byte_source& input);

  // The input's first bytes: fewer than `head_size` only when the input is
  // shorter or its reading failed.
  byte_span head() const { return byte_span(head_).first(head_length_); }

  std::size_t read(std::span<std::uint8_t> into) override;
  bool failed() const override { return input_.failed(); }
  bool rewind() override;

 private:
  byte_source& input_;
  std::array<std::uint8_t, head_size> head_{};
  std::size_t head_length_ = 0;
  std::size_t head_given_ = 0;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_BYTE_SOURCE_H_
