#ifndef VELQORA_DUMP_OUTPUT_CHANNELS_H_
#define VELQORA_DUMP_OUTPUT_CHANNELS_H_

#include <string_view>

namespace velqora {

// Where the stages of a conversion write what they have to say. The front end
// binds these to the console and the run log; tests bind them to strings.
//
// Texts use "\n" for a line end. The run log channel is responsible for the
// line ends of its file; the stages never write "\r".
class output_channels {
 public:
  // Progress and refusals for the user, on standard output.
  virtual void print(std::string_view text) = 0;
  // The detailed account of the run, in "log.txt".
  virtual void log(std::string_view text) = 0;
  // Notes about the dump that are no part of the run's account (standard
  // error only): the console and the log keep their fixed texts.
  virtual void warn(std::string_view text) = 0;

  // The same text to the console and the log.
  void say(std::string_view text) {
    print(text);
    log(text);
  }

 protected:
  ~output_channels() = default;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_OUTPUT_CHANNELS_H_
