#include "file_checks.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "names_file_reading.h"

namespace velqora::fuzzing {
namespace {

std::string_view as_view(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}

// A number as the tests' reading takes it (std::stoi, std::atoi): leading
// blanks and a sign, then digits; 0 where there are none.
long number_of(std::string_view text) {
  const std::string digits(text);
  return std::strtol(digits.c_str(), nullptr, 10);
}

// The attributes SAX2 hands an element: for each, its local name, prefix,
// namespace, and the start and end of its value.
class xml_attributes {
 public:
  xml_attributes(int count, const xmlChar** values)
      : count_(count), values_(values) {}

  std::optional<std::string_view> operator[](std::string_view name) const {
    for (int i = 0; i < count_; ++i) {
      const xmlChar* const* attribute = values_ + 5 * i;
      if (as_view(attribute[0]) == name) {
        return std::string_view(
            reinterpret_cast<const char*>(attribute[3]),
            static_cast<std::size_t>(attribute[4] - attribute[3]));
      }
    }
    return std::nullopt;
  }

 private:
  int count_;
  const xmlChar** values_;
};

// The XML formats, told apart once a document rather than at every element.
enum class xml_format {
  midnam,
  cubase_drums,
  pitchlist,
  domino,
  muse,
  rosegarden
};

std::optional<xml_format> xml_format_named(std::string_view name) {
  if (name == "midnam") return xml_format::midnam;
  if (name == "cubase-drums") return xml_format::cubase_drums;
  if (name == "pitchlist") return xml_format::pitchlist;
  if (name == "domino") return xml_format::domino;
  if (name == "muse") return xml_format::muse;
  if (name == "rosegarden") return xml_format::rosegarden;
  return std::nullopt;
}

// The walk of one document: the elements open, each with what a selection
// asks of it, and the programs found so far. Attributes are looked up only
// where a selection asks for them.
struct xml_walk {
  struct open_element {
    // The parser's own copy of the name, which lasts as long as the parser.
    std::string_view name;
    // A drum map's list with name="Map" and its items, a Rosegarden bank
    // with percussion="false".
    bool selected = false;
  };

  xml_format format;
  std::vector<open_element> open;
  std::vector<long> programs;
  std::size_t drum_notes = 0;
  std::size_t drum_names = 0;
  bool unreadable = false;

  // True when the open elements, from the root, are `path`.
  bool at(std::initializer_list<std::string_view> path) const {
    return open.size() == path.size() &&
           std::equal(path.begin(), path.end(), open.begin(),
                      [](std::string_view name, const open_element& element) {
                        return name == element.name;
                      });
  }

  // The program named by an element with both attributes, as `add` of the
  // tests' reading takes it.
  void take(const xml_attributes& attributes, std::string_view number,
            std::string_view name, long offset) {
    const auto n = attributes[number];
    if (n && attributes[name]) programs.push_back(number_of(*n) + offset);
  }

  void start(std::string_view name, const xml_attributes& attributes) {
    open.push_back({name});
    const std::size_t depth = open.size();
    switch (format) {
      case xml_format::midnam:
        // Any Patch element, its ProgramChange read as atoi reads it.
        if (name == "Patch") {
          programs.push_back(
              number_of(attributes["ProgramChange"].value_or("")));
        }
        break;
      case xml_format::cubase_drums:
        // /DrumMap/list[@name='Map']/item/int[@name='INote'] and
        // .../string[@name='Name'], each with a value: an item is selected
        // where its list is.
        if (depth == 2 && name == "list") {
          open.back().selected =
              open[0].name == "DrumMap" && attributes["name"] == "Map";
        } else if (depth == 3) {
          open.back().selected = open[1].selected && name == "item";
        } else if (depth == 4 && open[2].selected) {
          const auto role = attributes["name"];
          const bool note = name == "int" && role == "INote";
          const bool key_name = name == "string" && role == "Name";
          if ((note || key_name) && !attributes["value"]) unreadable = true;
          drum_notes += note;
          drum_names += key_name;
        }
        break;
      case xml_format::pitchlist:
        break;
      case xml_format::domino:
        if (at({"ModuleData", "InstrumentList", "Map", "PC"})) {
          take(attributes, "PC", "Name", -1);
        }
        break;
      case xml_format::muse:
        if (at({"muse", "MidiInstrument", "PatchGroup", "Patch"}) &&
            !attributes["drum"]) {
          take(attributes, "prog", "name", 0);
        }
        break;
      case xml_format::rosegarden:
        // //device/bank[@percussion='false']/program
        if (name == "bank") {
          open.back().selected = attributes["percussion"] == "false";
        } else if (name == "program" && depth >= 3 &&
                   open[depth - 2].selected &&
                   open[depth - 3].name == "device") {
          take(attributes, "id", "name", 0);
        }
        break;
    }
  }
};

void start_element(void* context, const xmlChar* name, const xmlChar*,
                   const xmlChar*, int, const xmlChar**, int attribute_count,
                   int, const xmlChar** attributes) {
  static_cast<xml_walk*>(context)->start(
      as_view(name), xml_attributes(attribute_count, attributes));
}

void end_element(void* context, const xmlChar*, const xmlChar*,
                 const xmlChar*) {
  static_cast<xml_walk*>(context)->open.pop_back();
}

std::size_t distinct(std::vector<long> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return static_cast<std::size_t>(std::unique(numbers.begin(), numbers.end()) -
                                  numbers.begin());
}

std::optional<std::size_t> xml_programs(xml_format format,
                                        std::string_view file) {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = start_element;
  handler.endElementNs = end_element;
  xml_walk walk{.format = format};
  const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
      xmlCreatePushParserCtxt(&handler, &walk, nullptr, 0, "names.xml"),
      &xmlFreeParserCtxt);
  if (!parser) return std::nullopt;
  // As the tests' reading: no network, and no word on stderr.
  xmlCtxtUseOptions(parser.get(),
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlParseChunk(parser.get(), file.data(), static_cast<int>(file.size()), 1);
  if (parser->wellFormed == 0 || walk.unreadable) return std::nullopt;
  if (format == xml_format::cubase_drums &&
      walk.drum_notes != walk.drum_names) {
    return std::nullopt;
  }
  return distinct(std::move(walk.programs));
}

}  // namespace

line_ends count_line_ends(std::string_view text) {
  line_ends ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++ends.lf;
      if (i > 0 && text[i - 1] == '\r') ++ends.crlf;
    } else if (text[i] == '\r') {
      ++ends.cr;
    }
  }
  return ends;
}

std::size_t count_of(std::string_view text, char what) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), what));
}

bool all_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

bool json_accepted(std::string_view text) {
  return nlohmann::json::accept(text);
}

std::optional<std::size_t> names_file_programs(std::string_view format,
                                               std::string_view file) {
  const auto xml = xml_format_named(format);
  if (xml == xml_format::rosegarden) {
    const auto device = testing::gunzip(file);
    if (!device) return std::nullopt;
    return xml_programs(*xml, *device);
  }
  if (xml) return xml_programs(*xml, file);
  const auto reading = testing::read_names_file(format, file);
  if (!reading) return std::nullopt;
  return reading->programs.size();
}

}  // namespace velqora::fuzzing
