#ifndef VELQORA_WEB_WEB_RESULT_H_
#define VELQORA_WEB_WEB_RESULT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "carriers/input_carrier.h"
#include "dump/recording_channels.h"
#include "songs/listed_song.h"

namespace velqora::web {

// The bytes as base64, so that a download holds them exactly.
std::string base64(std::string_view bytes);

// The conversion's JSON (see web_glue.cpp): the stages after a carrier is
// recognised (or refused, the reason on `out`'s console), as the command
// line runs them; `title_name` stands for the command line's first
// argument, a folder's when `folder`. The bank read, its songs `songs`, is
// left in `kept` when given.
std::string result_json(const std::optional<carried_input>& input,
                        std::string_view title_name, recording_channels& out,
                        bool folder = false, bank* kept = nullptr,
                        std::vector<listed_song> songs = {});

// {"status": "refused", "error": reason}: a song's call that has nothing to
// give.
std::string refusal_json(std::string_view reason);

}  // namespace velqora::web

#endif  // VELQORA_WEB_WEB_RESULT_H_
