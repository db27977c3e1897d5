#ifndef VELQORA_CLI_RUN_CONVERSION_H_
#define VELQORA_CLI_RUN_CONVERSION_H_

namespace velqora {

// Exit statuses of a run.
inline constexpr int exit_written = 0;  // the definition was written
inline constexpr int exit_failed = 1;   // refused or failed
inline constexpr int exit_usage = 2;    // wrong number of arguments

// The whole program: `argv` holds the program name, the dump and the output
// path. Returns the exit status.
int run_conversion(int argc, const char* const* argv);

}  // namespace velqora

#endif  // VELQORA_CLI_RUN_CONVERSION_H_
