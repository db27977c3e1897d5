// The reading of a dump fed in blocks: whatever the block size, and whether
// the names placed by address are kept or read a second time, the bank and
// everything said on the channels are those of the dump read in one piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/read_bank.h"
#include "bank/shown_names.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump/byte_source.h"
#include "dump/message_scan.h"
#include "dump/signatures.h"
#include "dump_builder.h"
#include "read_file.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;
using dump_builder::dt1_message;

// A source that can be read once, as a pipe.
class read_once_source final : public byte_source {
 public:
  explicit read_once_source(byte_source& input) : input_(input) {}
  std::size_t read(std::span<std::uint8_t> into) override {
    return input_.read(into);
  }
  bool failed() const override { return input_.failed(); }
  bool rewind() override { return false; }

 private:
  byte_source& input_;
};

// A source whose reads fail once `good` bytes were given.
class failing_source final : public byte_source {
 public:
  failing_source(byte_span bytes, std::size_t good)
      : input_(bytes.first(std::min(good, bytes.size()))) {}
  std::size_t read(std::span<std::uint8_t> into) override {
    const std::size_t got = input_.read(into);
    if (got == 0) failed_ = true;
    return got;
  }
  bool failed() const override { return failed_; }
  bool rewind() override { return input_.rewind(); }

 private:
  memory_source input_;
  bool failed_ = false;
};

// Everything a run's reading yields, as text, so that two readings compare
// in one assertion that shows where they part.
std::string reading_text(byte_source& input, std::size_t journal_limit,
                         read_failure* failure = nullptr) {
  testing::recording_channels out;
  head_first_source dump(input);
  std::string text = "head " + std::to_string(dump.head().size()) + "\n";
  if (is_mt32_dump(dump.head(), out)) {
    std::string title = derive_bank_title(dump.head(), "in.syx", out);
    const bank_reading reading = read_bank(
        dump, std::move(title), out, reading_rule::classic, journal_limit);
    if (failure != nullptr) *failure = reading.failure;
    text += "title [" + reading.names.title + "]\n";
    for (const named_patch& patch : reading.names.patches) {
      text += shown_patch_name(patch) + " " + source_label(patch.source) + "\n";
    }
    for (const auto& key : reading.names.rhythm_keys) {
      text += key ? std::string(key->name.text()) : std::string("-");
      text += "\n";
    }
    for (std::uint8_t channel : reading.names.channels.parts) {
      text += std::to_string(channel) + " ";
    }
    text += std::to_string(reading.names.channels.rhythm) + "\n";
  }
  return text + "console:\n" + out.console + "log:\n" + out.run_log +
         "diagnostics:\n" + out.diagnostics;
}

std::string read_in_blocks(const bytes& dump, std::size_t block,
                           std::size_t journal_limit = default_journal_limit) {
  memory_source input(dump, block);
  return reading_text(input, journal_limit);
}

// A dump script of the project, compiled; empty when it does not compile.
bytes compiled_file(const std::filesystem::path& script) {
  SCOPED_TRACE(script.string());
  return testing::compiled(
      testing::read_file(std::filesystem::path(VELQORA_SOURCE_DIR) / script));
}

// The dumps of the end-to-end cases and the example, and a few shapes that
// put message borders at every distance from a block border.
std::vector<std::pair<std::string, bytes>> sample_dumps() {
  std::vector<std::pair<std::string, bytes>> dumps;
  const std::filesystem::path root = VELQORA_SOURCE_DIR;
  std::vector<std::filesystem::path> scripts = {root / "examples/demo.dump"};
  for (const auto& entry :
       std::filesystem::directory_iterator(root / "tests/golden/dumps")) {
    // Game scripts make folders, not dumps.
    if (dump_builder::is_game_script(testing::read_file(entry.path()))) {
      continue;
    }
    scripts.push_back(entry.path());
  }
  for (const auto& script : scripts) {
    const bytes dump = compiled_file(script);
    if (!dump.empty()) dumps.emplace_back(script.filename().string(), dump);
  }
  // A timbre name read from the raw bytes past a short message, and the next
  // timbre message right after its one data byte.
  dumps.emplace_back(
      "short timbre messages",
      concat({dt1_message({0x08, 0, 0}, bytes{'A'}),
              bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x02, 0x00, 'B'},
              dt1_message({0x08, 4, 0}, bytes{'C', 'D'}),
              bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x06}}));
  // Patch memory in 1-byte writes, named after every one.
  bytes one_byte_writes;
  for (std::uint8_t low = 0; low < 40; ++low) {
    const bytes m =
        dt1_message({0x05, 0, low}, bytes{static_cast<std::uint8_t>(low % 3)});
    one_byte_writes.insert(one_byte_writes.end(), m.begin(), m.end());
  }
  dumps.emplace_back("1-byte patch writes", one_byte_writes);
  // One message longer than a block and than timbre memory.
  dumps.emplace_back("a message of 300,000 data bytes",
                     concat({dt1_message({0x08, 0, 0}, bytes(300000, 0x41)),
                             dt1_message({0x05, 0, 0}, bytes(300000, 2))}));
  return dumps;
}

TEST(StreamingRead, AnyBlockSizeGivesTheReadingOfTheWholeDump) {
  for (const auto& [name, dump] : sample_dumps()) {
    const std::string whole = read_in_blocks(dump, dump.size());
    for (const std::size_t block : {std::size_t{1}, std::size_t{7},
                                    std::size_t{4096}, std::size_t{65537}}) {
      EXPECT_EQ(read_in_blocks(dump, block), whole)
          << name << " in blocks of " << block;
    }
  }
}

// Whatever the journal holds, none of it, part or no end of it (SIZE_MAX),
// the names are those of the default journal.
TEST(StreamingRead, NamesPlacedByAddressReadAgainWhenTheJournalIsFull) {
  for (const auto& [name, dump] : sample_dumps()) {
    const std::string kept = read_in_blocks(dump, dump.size());
    for (const std::size_t limit :
         {std::size_t{0}, std::size_t{30}, std::size_t{SIZE_MAX}}) {
      EXPECT_EQ(read_in_blocks(dump, 7, limit), kept)
          << name << " with a journal of " << limit << " bytes";
    }
  }
}

TEST(StreamingRead, AnInputReadOnceKeepsEveryNameWhileTheJournalHoldsThem) {
  // Patch pieces of 256 and 128 bytes, placed by address.
  const bytes dump = compiled_file("tests/golden/dumps/game_upload.dump");
  ASSERT_FALSE(dump.empty());
  memory_source whole(dump);
  const std::string expected = reading_text(whole, default_journal_limit);

  memory_source pipe_bytes(dump, 100);
  read_once_source pipe(pipe_bytes);
  read_failure failure = read_failure::input_failed;
  EXPECT_EQ(reading_text(pipe, default_journal_limit, &failure), expected);
  EXPECT_EQ(failure, read_failure::none);

  // Past the journal the input would have to be read again: the run stops
  // before a word of the reading is said.
  memory_source more_bytes(dump, 100);
  read_once_source short_journal(more_bytes);
  const std::string stopped = reading_text(short_journal, 30, &failure);
  EXPECT_EQ(failure, read_failure::input_read_once);
  EXPECT_EQ(stopped.find("Cataloging"), std::string::npos) << stopped;
  EXPECT_EQ(stopped.find("note:"), std::string::npos) << stopped;
}

TEST(StreamingRead, AFailedReadStopsTheReadingBeforeItSaysAnything) {
  const bytes dump = compiled_file("examples/demo.dump");
  ASSERT_FALSE(dump.empty());
  for (const std::size_t good : {std::size_t{100}, dump.size() - 1}) {
    failing_source input(dump, good);
    read_failure failure = read_failure::none;
    const std::string text =
        reading_text(input, default_journal_limit, &failure);
    EXPECT_EQ(failure, read_failure::input_failed) << good;
    EXPECT_EQ(text.find("Cataloging"), std::string::npos) << text;
  }
}

TEST(StreamingRead, TheHeadIsHandedOutFirstAndAgainAfterARewind) {
  bytes dump(100);
  for (std::size_t i = 0; i < dump.size(); ++i) {
    dump[i] = static_cast<std::uint8_t>(i);
  }
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{5}, std::size_t{100}}) {
    memory_source input(dump, block);
    head_first_source source(input);
    EXPECT_EQ(bytes(source.head().begin(), source.head().end()),
              bytes(dump.begin(), dump.begin() + 28));
    for (int pass = 0; pass < 2; ++pass) {
      bytes read;
      std::array<std::uint8_t, 9> buffer;
      while (const std::size_t got = source.read(buffer)) {
        read.insert(read.end(), buffer.begin(), buffer.begin() + got);
      }
      EXPECT_EQ(read, dump) << "block " << block << ", pass " << pass;
      ASSERT_TRUE(source.rewind());
    }
  }
  const bytes short_dump = {0xF0, 0x41};
  memory_source short_input(short_dump);
  EXPECT_EQ(head_first_source(short_input).head().size(), 2u);
}

TEST(StreamingRead, OffsetsPastFourGibibytesAreWrittenWhole) {
  dump_oddity oddity;
  oddity.add(0x123456789ULL);
  oddity.add(0x200000000ULL);
  EXPECT_EQ(oddity_line("warning", oddity, "message is cut short",
                        "messages are cut short"),
            "warning: 2 messages are cut short (first at offset "
            "0x123456789)\n");
}

}  // namespace
}  // namespace velqora
