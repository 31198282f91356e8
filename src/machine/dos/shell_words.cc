// Command lines in the host dialect: names and paths as quoted words of the
// interpreter's shell, scripts and lists written for host programs, and the
// names host programs write back.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/dos_impl.h"
#include "machine/dos/shell_dialect.h"

namespace kd {

using namespace dos_detail;

namespace {

ShellFamily familyOf(const DosOptions& options) { return shellFamily(interpreterPath(options.environment)); }

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A name without its last extension; a leading dot starts no extension.
std::string withoutExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

DosError Dos::shellWord(std::string_view dosPath, WordForm form, DosText& out, bool asciiOnly) const {
  std::string host;
  if (DosError e = dosToHost(dosPath, host); !ok(e)) return e;
  if (form == WordForm::Name || form == WordForm::Base) host = host.substr(host.rfind('/') + 1);
  if (form == WordForm::Base) host = withoutExtension(host);
  // A program would read a name such as "-rf" as its options.
  if ((form == WordForm::Name || form == WordForm::Base) && !host.empty() && host[0] == '-')
    host = "./" + host;
  if (form == WordForm::DirectoryWithSlash) host = withSlash(host);
  out = quoteWord(familyOf(impl_->options), host, impl_->cp, asciiOnly);
  return DosError::Ok;
}

DosError Dos::scriptCall(std::string_view dosPath, DosText& out, bool asciiOnly) const {
  DosText word;
  if (DosError e = shellWord(dosPath, WordForm::Path, word, asciiOnly); !ok(e)) return e;
  out = dos_detail::scriptCall(familyOf(impl_->options), word);
  return DosError::Ok;
}

// Files for host programs lie in TMP, which others may share: a file of
// ours is made new each time, never opened where it stands. One of ours
// that is there already (a regular file) goes first; anything else there
// (another's, a link, a fifo) is left alone and the write refused, so no
// one else's file is ever written, and a file another user keeps open
// never sees what we write.
DosError Dos::Impl::writeHostText(const std::string& host, const std::string& text, bool executable) {
  mode_t mode = executable ? 0700 : 0600;
  struct stat st {};
  if (::lstat(host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return DosError::AccessDenied;
    if (::unlink(host.c_str()) != 0) return errnoToDos(errno);
  }
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  mode);
  if (fd < 0) return errnoToDos(errno);
  bool good = fchmod(fd, mode) == 0 && writeAll(fd, text);
  good = ::close(fd) == 0 && good;
  if (!good) ::unlink(host.c_str());
  listings.forget(host.substr(0, std::max<std::size_t>(host.rfind('/'), 1)));
  return good ? DosError::Ok : DosError::AccessDenied;
}

DosError Dos::readOwnFile(std::string_view dosPath, std::string& text, std::size_t limit) {
  std::string host;
  if (DosError e = dosToHost(dosPath, host); !ok(e)) return e;
  int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ELOOP ? DosError::AccessDenied : errnoToDos(errno, DosError::FileNotFound);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  char buffer[4096];
  while (text.size() < limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return DosError::Ok;
}

DosError Dos::removeOwnFile(std::string_view dosPath) {
  std::string host;
  if (DosError e = dosToHost(dosPath, host); !ok(e)) return e;
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) return errnoToDos(errno, DosError::FileNotFound);
  if (st.st_uid != ::geteuid() || S_ISDIR(st.st_mode)) return DosError::AccessDenied;
  if (::unlink(host.c_str()) != 0) return errnoToDos(errno);
  impl_->listings.forget(host.substr(0, std::max<std::size_t>(host.rfind('/'), 1)));
  return DosError::Ok;
}

DosError Dos::writeHostLines(std::string_view dosPath, const std::vector<DosText>& lines, bool executable) {
  std::string host;
  if (DosError e = dosToHost(dosPath, host); !ok(e)) return e;
  std::string text;
  for (const DosText& line : lines) {
    std::string converted;
    if (!impl_->cp.toHost(line, converted)) converted = line;
    text += converted + "\n";
  }
  return impl_->writeHostText(host, text, executable);
}

DosError Dos::writeHostNames(std::string_view dosPath, const std::vector<DosText>& files) {
  std::string host;
  if (DosError e = dosToHost(dosPath, host); !ok(e)) return e;
  std::string text;
  for (const DosText& file : files) {
    std::string name;
    if (!ok(dosToHost(file, name))) continue;
    text += name.substr(name.rfind('/') + 1) + "\n";
  }
  return impl_->writeHostText(host, text, false);
}

DosText Dos::listedName(std::string_view dosDir, std::string_view hostWord) {
  std::string_view leaf = hostWord.substr(hostWord.rfind('/') + 1);
  Location loc;
  if (ok(impl_->resolveDir(dosDir, loc)))
    if (auto listing = impl_->listings.get(impl_->hostPath(loc)))
      if (long i = listing->findHost(leaf); i >= 0) return listing->names[std::size_t(i)].shortName.str();
  // A DOS name, or a path written the DOS way.
  std::string dos = impl_->cp.fromHostLossy(leaf);
  std::size_t cut = dos.find_last_of("\\:");
  if (cut != std::string::npos) dos.erase(0, cut + 1);
  dos = impl_->cp.upper(dos);
  return dos.substr(0, 12);
}

}  // namespace kd
