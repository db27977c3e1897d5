#ifndef VELQORA_WEB_WEB_INPUT_H_
#define VELQORA_WEB_WEB_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dump/timbre_name.h"

namespace velqora::web {

// The conversions the page asks for, each keeping its input for the songs'
// calls after it (see web_glue.cpp): a file's, velqora_web_convert's JSON;
// a folder's, velqora_web_convert_folder's ("need" until every part it
// reads is given).
std::string convert(byte_span file, std::string_view file_name);
std::string convert_folder(byte_span request_bytes);

// The songs of the input kept: velqora_web_songs', velqora_web_song_file's,
// velqora_web_song_events' and velqora_web_songs_zip's JSON.
std::string songs();
std::string song_file(std::uint32_t index);
std::string song_events(std::uint32_t index);
std::string all_songs_zip();

}  // namespace velqora::web

#endif  // VELQORA_WEB_WEB_INPUT_H_
