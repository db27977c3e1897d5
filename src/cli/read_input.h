#ifndef VELQORA_CLI_READ_INPUT_H_
#define VELQORA_CLI_READ_INPUT_H_

#include <functional>
#include <optional>
#include <string_view>

#include "bank/bank.h"
#include "cli/console_log.h"
#include "dump/reading_rule.h"

namespace velqora {

// Reads the input that the first argument names up to its bank, with the
// run's texts on the console and in the log: the file found and opened, its
// carrier recognised, the title derived, then the patches and rhythm keys
// read. `before_reading` runs once the title is known and before the reading
// proper (a conversion creates its output there); when it returns false the
// run ends. Nothing when the run ended or was refused; what happened has
// been reported. The bank's `setup` is read only with `keep_setup`. A raw
// dump given as the file is read by `rule`, the output's; anything else by
// the device's rule, so that only such a dump is ever read classically.
std::optional<bank> read_input_bank(std::string_view first_argument,
                                    console_log& out,
                                    const std::function<bool()>& before_reading,
                                    bool keep_setup, reading_rule rule);

// Whether the first argument names a game's folder: a folder, unless a dump
// named after it with ".SYX" stands beside it (a name without "." that
// cannot be opened as typed has always meant that dump).
bool names_game_folder(std::string_view first_argument);

}  // namespace velqora

#endif  // VELQORA_CLI_READ_INPUT_H_
