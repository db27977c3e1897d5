/*
 * Walks the set-up messages to join their bytes into one string, or to count them for the summary.
 */
#include "writers/setup_syx.h"

#include "writers/setup_messages.h"

namespace velqora {

std::string write_setup_syx(const bank& names) {
  std::string file;
  for_each_setup_message(names, [&](const setup_message& message) {
    const byte_span bytes = message.bytes();
    file.append(bytes.begin(), bytes.end());
  });
  return file;
}

std::string setup_syx_summary(const bank& names) {
  std::size_t messages = 0;
  std::size_t bytes = 0;
  // Adds up sizes without building the file; the total is the file's length as long as size is the
  // length of bytes().
  for_each_setup_message(names, [&](const setup_message& message) {
    ++messages;
    bytes += message.size;
  });
  return "The set-up: " + std::to_string(messages) +
         (messages == 1 ? " message, " : " messages, ") +
         std::to_string(bytes) + " bytes.\n";
}

}  // namespace velqora
