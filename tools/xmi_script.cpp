#include "xmi_script.h"

namespace velqora::dump_builder {

std::optional<xmi_script> xmi_script::open(const directive&, std::string&) {
  return xmi_script{};
}

bool xmi_script::add(const directive& d, std::string& error) {
  return fail_at(d.line, "not built yet", error);
}

bool xmi_script::add_bytes(const directive&,
                           std::span<const std::uint8_t> part, std::string&) {
  body_.insert(body_.end(), part.begin(), part.end());
  return true;
}

std::optional<bytes> xmi_script::finish(std::string&) const { return body_; }

}  // namespace velqora::dump_builder
