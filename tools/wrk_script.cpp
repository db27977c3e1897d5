#include "wrk_script.h"

namespace velqora::dump_builder {

std::optional<wrk_script> wrk_script::open(const directive&, std::string&) {
  return wrk_script{};
}

bool wrk_script::add(const directive& d, std::string& error) {
  return fail_at(d.line, "not built yet", error);
}

bool wrk_script::add_bytes(const directive&,
                           std::span<const std::uint8_t> part, std::string&) {
  body_.insert(body_.end(), part.begin(), part.end());
  return true;
}

std::optional<bytes> wrk_script::finish(std::string&) const { return body_; }

}  // namespace velqora::dump_builder
