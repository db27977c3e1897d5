#ifndef VELQORA_BANK_READ_BANK_H_
#define VELQORA_BANK_READ_BANK_H_

#include <cstddef>
#include <string>

#include "bank/bank.h"
#include "carriers/input_carrier.h"
#include "dump/byte_source.h"
#include "dump/output_channels.h"
#include "dump/patch_list.h"
#include "dump/reading_rule.h"
#include "dump/timbre_name.h"

namespace velqora {

// Why a reading gave no bank.
enum class read_failure {
  none,
  // A read of the source failed; the front end knows the reason.
  input_failed,
  // Patch memory was written by address in more pieces than one walk keeps,
  // and the source cannot be read a second time (a pipe).
  input_read_once,
};

struct bank_reading {
  bank names;
  read_failure failure = read_failure::none;
};

// The stages that name the bank, in their fixed order: the dump's memory
// timbres, then the patch list, with their progress on the console and in
// the log, and its notes about the dump on the diagnostics channel; the
// rhythm key names and the parts' channels come from the same walk.
//
// The dump is read from `dump` in blocks, from where it stands, once; a
// second time, after a rewind, only when patch memory is placed by address
// in more pieces than `journal_limit` bytes keep. Nothing is said on any
// channel before the first walk is over, so a failed read leaves the console
// and the log as they were.
//
// What the dump leaves in the device's memory (the bank's `setup`) is kept
// only with `keep_setup`: copying every data set's bytes costs a large dump
// a quarter of its time, which a names file has no use for.
//
// `rule` says how the messages are framed and how timbre and patch memory
// are read and logged. Either way the bank's `patches`, rhythm keys,
// channels and set-up are the device's reading; under the classic rule the
// classic one is kept beside them, in `classic_patches`.
bank_reading read_bank(byte_source& dump, std::string title,
                       output_channels& out, reading_rule rule,
                       std::size_t journal_limit = default_journal_limit,
                       bool keep_setup = true);

// The same for a dump in memory, which can always be read again.
bank read_bank(byte_span dump, std::string title, output_channels& out,
               reading_rule rule);

// The same for the messages of an input file in memory, whatever carried
// them, a raw dump found in a folder included: notes about them name offsets
// in that file. Read by the device's rule, as only a raw dump given as the
// input file is read classically.
bank read_bank(const carried_input& input, std::string title,
               output_channels& out, bool keep_setup = true);

// The bank of an input without a set-up: the MT-32 as it powers on, which
// the songs of such an input play on. Untitled.
bank power_on_bank();

}  // namespace velqora

#endif  // VELQORA_BANK_READ_BANK_H_
