// The DOS environment, the verify and Ctrl-Break flags, the lead-byte
// table and the program's standard output.
#include <unistd.h>

#include "machine/dos/dos_impl.h"

namespace kd {

namespace {

// Two passes, so that an exact match wins even when a name differing only in case stands earlier
// in the list. The pointer refers into env and is null when neither pass finds the name.
const std::string* findVariable(const std::vector<std::pair<std::string, std::string>>& env,
                                std::string_view name, const dos_detail::CodePage& cp) {
  for (const auto& [k, v] : env)
    if (k == name) return &v;
  // DOS names are upper case; the host's are not always.
  for (const auto& [k, v] : env)
    if (cp.equalNoCase(k, name)) return &v;
  return nullptr;
}

}  // namespace

// A variable that is missing and one that is empty both give an empty text.
DosText Dos::getEnv(std::string_view name) const {
  const std::string* v = findVariable(impl_->options.environment, name, impl_->cp);
  return v ? impl_->cp.fromHostLossy(*v) : DosText();
}

std::string Dos::hostEnv(std::string_view name) const {
  const std::string* v = findVariable(impl_->options.environment, name, impl_->cp);
  return v ? *v : std::string();
}

bool Dos::verify() const { return impl_->verify; }
void Dos::setVerify(bool on) { impl_->verify = on; }
bool Dos::ctrlBreak() const { return impl_->ctrlBreak; }
void Dos::setCtrlBreak(bool on) { impl_->ctrlBreak = on; }

void Dos::writeStdout(std::string_view text) {
  std::string host;
  // Text that does not convert to the host's encoding goes out as its raw bytes.
  if (!impl_->cp.toHost(text, host)) host.assign(text);
  std::size_t done = 0;
  while (done < host.size()) {
    // write may take only part of the text, so each turn goes on from done.
    ssize_t n = ::write(STDOUT_FILENO, host.data() + done, host.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
}

}  // namespace kd
