/*
 * Parses the document into a libxml2 tree and walks it once, copying the known elements into a
 * midnam_reading by local name alone, wherever they stand in the tree. Failed parsing gives
 * nothing, while a well-formed document without those elements gives an empty reading.
 */
#include "midnam_parse.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>

namespace velqora::testing {
namespace {

// libxml2 hands out an allocated copy of the value, so it is copied again into the string and
// released with xmlFree. An absent attribute reads as empty.
std::string property(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string content(xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool named(xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE &&
         name == reinterpret_cast<const char*>(node->name);
}

// Siblings are taken by the loop and children by recursion, so nodes are met in document order. A
// repeated Author, Note number or Channel overwrites the earlier one, whereas patches keep their
// repeats. A number attribute that is absent counts as 0, through atoi.
void walk(xmlNode* node, midnam_reading& reading) {
  for (; node != nullptr; node = node->next) {
    if (named(node, "Author")) reading.author = content(node);
    if (named(node, "Manufacturer")) reading.manufacturer = content(node);
    if (named(node, "Model")) reading.model = content(node);
    if (named(node, "Patch")) {
      reading.patches.emplace_back(
          std::atoi(property(node, "ProgramChange").c_str()),
          property(node, "Name"));
    }
    if (named(node, "Note")) {
      reading.notes[std::atoi(property(node, "Number").c_str())] =
          property(node, "Name");
    }
    if (named(node, "ChannelNameSetAssign")) {
      reading.assignments[std::atoi(property(node, "Channel").c_str())] =
          property(node, "NameSet");
    }
    walk(node->children, reading);
  }
}

}  // namespace

std::optional<midnam_reading> parse_midnam(std::string_view document) {
  // No network, no external DTD: the document must stand on its own.
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(document.data(), static_cast<int>(document.size()),
                    "velqora.midnam", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!doc) return std::nullopt;
  midnam_reading reading;
  walk(xmlDocGetRootElement(doc.get()), reading);
  return reading;
}

}  // namespace velqora::testing
