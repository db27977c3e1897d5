/*
 * Turns a file of a named format into two maps, programs and keys, so that tests can compare what
 * different formats say. read_names_file picks the path: MIDNAM goes through parse_midnam, the
 * other XML formats through XPath queries in read_xml (Rosegarden after gunzip), JSON through its
 * parser, and the text formats through numbered_lines. Maps are filled with emplace, so the first
 * name given for a number stays.
 */
#include "names_file_reading.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "midnam_parse.h"

namespace velqora::testing {
namespace {

using attributes = std::map<std::string, std::string>;

// Takes ownership of `value`: the libxml2 string is freed here, so a caller must not use it
// afterwards. Null gives an empty string.
std::string xml_text(xmlChar* value) {
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Each element `xpath` selects: its attributes, and its text as "".
std::vector<attributes> select(xmlDoc* doc, const char* xpath) {
  std::vector<attributes> found;
  const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)>
      context(xmlXPathNewContext(doc), &xmlXPathFreeContext);
  // Declared after the context, so it is destroyed before it.
  const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath),
                             context.get()),
      &xmlXPathFreeObject);
  // A failed evaluation and a result without a node set both count as nothing found.
  if (!result || result->nodesetval == nullptr) return found;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    xmlNode* node = result->nodesetval->nodeTab[i];
    attributes entry;
    // Only element nodes have this attribute list, so `xpath` must select elements, not attributes
    // or text. Names are stored without a namespace prefix.
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
      entry[reinterpret_cast<const char*>(a->name)] =
          xml_text(xmlNodeGetContent(reinterpret_cast<xmlNode*>(a)));
    }
    entry[""] = xml_text(xmlNodeGetContent(node));
    found.push_back(std::move(entry));
  }
  return found;
}

// Copies one number and name pair per entry into `to`, reading both from the attributes so named.
// Entries lacking either are skipped, and a number already in the map keeps its first name.
// `offset` shifts numbers that a format counts from another base.
void add(std::map<int, std::string>& to, const std::vector<attributes>& found,
         const std::string& number, const std::string& name, int offset = 0) {
  for (const attributes& entry : found) {
    const auto n = entry.find(number);
    const auto text = entry.find(name);
    if (n == entry.end() || text == entry.end()) continue;
    to.emplace(std::stoi(n->second) + offset, text->second);
  }
}

// Each format has its own XPath queries. A format matched by no branch would come back as an empty
// reading, not as a refusal, so a new XML format needs a branch here as well as its place in
// read_names_file.
std::optional<names_file_reading> read_xml(std::string_view format,
                                           std::string_view file) {
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(file.data(), static_cast<int>(file.size()), "names.xml",
                    nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!doc) return std::nullopt;
  names_file_reading reading;
  xmlDoc* d = doc.get();
  if (format == "cubase-drums") {
    // Only the named items: the others carry an empty name.
    const auto notes =
        select(d, "/DrumMap/list[@name='Map']/item/int[@name='INote']");
    const auto names =
        select(d, "/DrumMap/list[@name='Map']/item/string[@name='Name']");
    // The two lists are paired by position, so unequal counts would put names on the wrong notes;
    // the file is refused instead.
    if (notes.size() != names.size()) return std::nullopt;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const std::string& name = names[i].at("value");
      if (!name.empty()) {
        reading.keys.emplace(std::stoi(notes[i].at("value")), name);
      }
    }
  } else if (format == "pitchlist") {
    add(reading.keys, select(d, "/Music.PitchNameList/Music.PitchName"),
        "pitch", "name");
  } else if (format == "domino") {
    // PC counts from 1 here and programs from 0, hence the offset: PC 1 becomes program 0.
    add(reading.programs, select(d, "/ModuleData/InstrumentList/Map/PC"), "PC",
        "Name", -1);
    add(reading.keys, select(d, "/ModuleData/DrumSetList/Map/PC/Bank/Tone"),
        "Key", "Name");
  } else if (format == "muse") {
    // Patches with a drum attribute are left out, whatever its value.
    add(reading.programs,
        select(d, "/muse/MidiInstrument/PatchGroup/Patch[not(@drum)]"), "prog",
        "name");
    std::vector<attributes> entries =
        select(d, "/muse/MidiInstrument/Drummaps/entry/drummap/entry");
    for (attributes& entry : entries) {
      // The text of an entry is its <name>, with the spaces around it that
      // MusE drops at the start.
      const std::string& text = entry[""];
      // Only the outer spaces go: in "  Kick  " start is 2 and end is 5, which keeps 4 characters,
      // "Kick". Text of spaces alone has no start and becomes empty.
      const std::size_t start = text.find_first_not_of(' ');
      const std::size_t end = text.find_last_not_of(' ');
      entry[""] =
          start == std::string::npos ? "" : text.substr(start, end - start + 1);
    }
    add(reading.keys, entries, "pitch", "");
  } else if (format == "rosegarden") {
    // Percussion banks are left out of the programs; the drum names come from the key mappings
    // instead.
    add(reading.programs,
        select(d, "//device/bank[@percussion='false']/program"), "id", "name");
    add(reading.keys, select(d, "//device/keymapping/key"), "number", "name");
  }
  return reading;
}

// "<number> <name>" lines, and the other lines as `other` allows them.
template <typename Other>
std::optional<std::map<int, std::string>> numbered_lines(std::string_view file,
                                                         Other other) {
  // Walks the text line by line. "12 Grand Piano" gives 12 and "Grand Piano", since only the first
  // space divides. A line that does not start with a digit, or has no space, goes to `other`, and
  // one refusal there rejects the file. An empty file gives an empty map.
  std::map<int, std::string> names;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    // The last line must end in CR LF too, or the whole file is refused.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string line(file.substr(start, end - start));
    start = end + 2;
    const std::size_t space = line.find(' ');
    if (!line.empty() && line[0] >= '0' && line[0] <= '9' &&
        space != std::string::npos) {
      names.emplace(std::stoi(line.substr(0, space)), line.substr(space + 1));
    } else if (!other(line)) {
      return std::nullopt;
    }
  }
  return names;
}

}  // namespace

std::optional<std::string> gunzip(std::string_view gzip) {
  z_stream stream{};
  // 16 + 15: a gzip wrapper, the largest window.
  if (inflateInit2(&stream, 16 + 15) != Z_OK) return std::nullopt;
  std::string out;
  // zlib declares the input pointer non-const, but inflate only reads from it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  int status = Z_OK;
  // Each round empties the buffer into `out`, so the output may be of any length. Input that stops
  // early makes inflate report that it can get no further, a status other than Z_OK, so the loop
  // ends.
  while (status == Z_OK) {
    char buffer[16384];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  // Reaching the end of the stream is not enough: bytes left over after it also make the file
  // invalid.
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return out;
}

std::optional<names_file_reading> read_names_file(std::string_view format,
                                                  std::string_view file) {
  names_file_reading reading;
  if (format == "midnam") {
    const auto midnam = parse_midnam(file);
    if (!midnam) return std::nullopt;
    for (const auto& [program, name] : midnam->patches) {
      // The patches are a list that may repeat a program; the first name is the one kept.
      reading.programs.emplace(program, name);
    }
    reading.keys = midnam->notes;
    return reading;
  }
  if (format == "rosegarden") {
    const auto xml = gunzip(file);
    if (!xml) return std::nullopt;
    return read_xml(format, *xml);
  }
  if (format == "cubase-drums" || format == "pitchlist" || format == "domino" ||
      format == "muse") {
    return read_xml(format, file);
  }
  if (format == "json") {
    // With exceptions off, malformed text gives a discarded value to test for instead of a throw.
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    for (const auto& patch : json.at("patches")) {
      reading.programs.emplace(patch.at("program").get<int>(),
                               patch.at("readable").get<std::string>());
    }
    for (const auto& key : json.at("rhythm_keys")) {
      reading.keys.emplace(key.at("key").get<int>(),
                           key.at("readable").get<std::string>());
    }
    return reading;
  }
  if (format == "cubase") {
    // "[p2, N, 0, 0] name" lines; every other line a command or empty.
    auto programs = numbered_lines(file, [](const std::string& line) {
      return line.empty() || line.front() == '[';
    });
    // This pass only checks the shape of the lines. Its map is not used, as the names come from
    // the search below.
    if (!programs) return std::nullopt;
    // A command starts its line; a title may hold anything after its own.
    constexpr std::string_view program_line = "\r\n[p2, ";
    std::size_t start = 0;
    // The match includes the CR LF before the command, so the same text inside a title is not
    // taken for one. `start` moves just past the match and not past the line, which leaves the
    // closing CR LF to be matched with a command right after it.
    while ((start = file.find(program_line, start)) != std::string_view::npos) {
      start += program_line.size();
      const std::size_t comma = file.find(',', start);
      const std::size_t close = file.find("] ", start);
      const std::size_t end = file.find("\r\n", start);
      // Keeps the three marks in order within one line. A missing comma or bracket is npos, the
      // largest value, and so fails too; `end` is found because the first pass required CR LF on
      // each line. For "5, 0, 0] Piano" the comma is at 1, the bracket at 7 and the end at 14 from
      // `start`, giving program 5 and a title of 14 - 7 - 2 = 5 characters.
      if (comma > close || close > end) return std::nullopt;
      reading.programs.emplace(
          std::stoi(std::string(file.substr(start, comma - start))),
          std::string(file.substr(close + 2, end - close - 2)));
    }
    return reading;
  }
  if (format == "reabank") {
    auto programs = numbered_lines(file, [](const std::string& line) {
      return line.starts_with("Bank ") || line.starts_with("//");
    });
    if (!programs) return std::nullopt;
    reading.programs = *programs;
    return reading;
  }
  if (format == "reaper-notes") {
    auto keys = numbered_lines(
        file, [](const std::string& line) { return line.starts_with("#"); });
    if (!keys) return std::nullopt;
    reading.keys = *keys;
    return reading;
  }
  // An unknown format gives nothing, just like a file that does not parse.
  return std::nullopt;
}

}  // namespace velqora::testing
