/*
 * Appends each host name to one shared buffer, adding its text form only when that differs, and
 * numbers names from 1.
 */
#include "model/host_names.h"

namespace kd {

std::uint32_t HostNames::add(std::string_view host, std::string_view text) {
  Name n{std::uint32_t(bytes_.size()), std::uint16_t(host.size()), std::uint16_t(text.size()), text == host};
  bytes_ += host;
  if (!n.textSame) bytes_ += text;
  names_.push_back(n);
  return std::uint32_t(names_.size());
}

}  // namespace kd
