#include "config/kddef_reader.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "base/double_byte.h"
#include "base/text.h"
#include "config/kddef_places.h"
#include "config/quit_key.h"
#include "messages/messages.h"
#include "model/dos_memory.h"
#include "model/exit.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr std::uint16_t kConfigSearchAttrs = attr::AnyFile;

// The attribute mask has no directory bit, so a directory does not count as a file;
// ConfigurationPath relies on this. The size is written only on success.
bool FileExists(Dos& dos, std::string_view path, std::int64_t* size = nullptr) {
  FindState search;
  FindRecord found;
  if (!ok(dos.findFirst(path, kConfigSearchAttrs, search, found))) return false;
  if (size) *size = found.size;
  return true;
}

// Text after the last backslash (at a character boundary) and what comes
// before it, backslash included.
std::pair<std::string, std::string> SplitAtLastBackslash(std::string_view path, bool doubleByte) {
  std::size_t cut = AfterLastBackslash(path, doubleByte);
  return {std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

// Only a leading "/" marks a host path. When the conversion fails, the value goes on unchanged.
DosText AsDosPath(Dos& dos, const DosText& value) {
  if (value.empty() || value[0] != '/') return value;
  DosText converted;
  return ok(dos.hostToDos(value, converted)) ? converted : value;
}

ConfigHooks HooksOf(const ConfigurationLoad& c) {
  ConfigHooks hooks;
  hooks.expandPath = [&c](std::string_view path) { return ExpandPath(c.dos, path, c.doubleByte); };
  hooks.getEnv = [&c](std::string_view name) { return c.dos.getEnv(name); };
  hooks.hostToDos = [&c](std::string_view host) {
    DosText converted;
    return ok(c.dos.hostToDos(host, converted)) ? converted : DosText();
  };
  hooks.doubleByte = c.doubleByte;
  return hooks;
}

// At most kMaxConfigBytes of the file, read through a DOS memory block as
// the filer has no heap of its own.
std::string ReadConfigurationFile(const ConfigurationLoad& c, std::string_view path, bool& whole) {
  Dos& dos = c.dos;
  std::int64_t size = 0;
  if (!FileExists(dos, path, &size)) throw FilerExit{exit_code::ConfigMissing};
  whole = size <= std::int64_t(kMaxConfigBytes);
  std::uint32_t bytes = std::uint32_t(std::clamp<std::int64_t>(size, 1, kMaxConfigBytes));
  FarPtr buffer = DosAllocOrExit(c.dos, c.storage, bytes);
  std::uint16_t handle = 0;
  if (!ok(dos.open(path, open_mode::Read, handle))) {
    DosFree(c.dos, c.storage, buffer);
    throw FilerExit{exit_code::ConfigMissing};
  }
  std::size_t got = 0;
  DosError read = dos.read(handle, c.memory.at(buffer), bytes, got);
  dos.close(handle);
  if (!ok(read)) got = 0;
  std::string data(reinterpret_cast<const char*>(c.memory.at(buffer)), got);
  DosFree(c.dos, c.storage, buffer);
  return data;
}

}  // namespace

KdDefPlaces ConfigurationPlaces(const ConfigurationLoad& c) {
  Dos& dos = c.dos;
  return KdDefPlacesFor(dos.hostEnv("XDG_CONFIG_HOME"), dos.hostEnv("HOME"), dos.programHostDirectory());
}

DosText ConfigurationPath(const ConfigurationLoad& c) {
  Dos& dos = c.dos;
  DosText variable = dos.getEnv("KDDEF");
  if (!variable.empty()) {
    std::string name = "kd.def";
    std::string directory;
    DosText full = ExpandPath(c.dos, AsDosPath(dos, variable), c.doubleByte);
    if (FileExists(dos, full))
      std::tie(directory, name) = SplitAtLastBackslash(full, c.doubleByte);
    else
      directory = full;  // the variable names a directory
    if (directory.empty()) directory = c.state.exitPath.str();
    if (!EndsInBackslash(directory, c.doubleByte)) directory.push_back('\\');
    return directory + name;
  }
  // Only the place that holds the file becomes a DOS path.
  for (const std::string& place : ConfigurationPlaces(c).files) {
    DosText path;
    if (dos.hostFileExists(place) && ok(dos.hostToDos(place, path))) return path;
  }
  return {};
}

namespace {

// "Line 12 of KD.DEF: " and the line, cut to the screen's width at a
// character boundary; control bytes are shown as "?" so the line cannot
// reach the terminal as a sequence.
std::string WrongLineReport(const ConfigurationLoad& c, const ParseResult& result) {
  std::string prefix(tr("Line # of KD.DEF: "));
  prefix.replace(prefix.find('#'), 1, std::to_string(result.errorLine));
  std::size_t room = std::size_t(std::max(1, c.video.columns() - 1));
  std::string_view text = result.errorText;
  std::string line = prefix;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = CharLength(text, i, c.doubleByte);
    if (line.size() + n > room) break;
    std::uint8_t b = std::uint8_t(text[i]);
    line += n == 1 && (b < 0x20 || b == 0x7F) ? std::string("?") : std::string(text.substr(i, n));
    i += n;
  }
  return line;
}

// The 1-based line of a byte, counting line ends as the parser does.
int LineOf(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

std::string_view LineAt(std::string_view text, std::size_t offset) {
  std::size_t start = text.find_last_of("\r\n", offset == 0 ? 0 : offset - 1);
  start = start == std::string_view::npos || start >= offset ? 0 : start + 1;
  std::size_t end = text.find_first_of("\r\n", offset);
  return text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
}

// A KD.DEF that is valid UTF-8 and holds bytes above 7Fh is what a Linux
// editor writes: it is read in the build's code page. Any other file is
// code-page text already, as DOS editors wrote it. A character the code
// page cannot hold ends the start with its line named. `whole`: the file
// was read to its end (else a character cut by the size limit is dropped).
std::string InCodePage(const ConfigurationLoad& c, std::string data, bool whole) {
  if (IsAscii(data)) return data;
  Dos& dos = c.dos;
  if (!dos.isHostText(data, whole)) return data;
  if (!whole) {
    std::size_t i = data.size();
    while (i > 0 && data.size() - i < 3 && (std::uint8_t(data[i - 1]) & 0xC0) == 0x80) --i;
    if (i > 0 && dos.hostCharacterLength(std::uint8_t(data[i - 1])) > data.size() - i + 1) data.resize(i - 1);
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (data.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) data.erase(0, kByteOrderMark.size());
  std::size_t lost = std::string::npos;
  DosText text = dos.hostTextAsDos(data, &lost);
  if (lost == std::string::npos) return text;
  ParseResult at{false, LineOf(data, lost), {}};
  std::string shown = dos.hostTextAsDos(LineAt(data, lost));
  at.errorText = shown;
  throw FilerExit{exit_code::ConfigWrong,
                  WrongLineReport(c, at) + "\r\n" +
                      std::string(tr("KD.DEF was read as UTF-8: a character shown as ? in that line has no "
                                     "place in the code page."))};
}

}  // namespace

namespace {

// The line after "KD.DEF is not found": where the filer looked, and how to
// start from the copy the installation ships.
std::string NotFoundHint(const ConfigurationLoad& c) {
  Dos& dos = c.dos;
  KdDefPlaces places = ConfigurationPlaces(c);
  if (std::string kddef = dos.hostEnv("KDDEF"); !kddef.empty()) {
    places.files = {"KDDEF=" + kddef};
    places.userDirectory.clear();
  }
  return dos.hostTextAsDos(
      KdDefNotFoundHint(places, tr("KD.DEF was looked for in "), tr("; to start from the shipped one: ")));
}

}  // namespace

void LoadConfiguration(const ConfigurationLoad& c) {
  DosText path = ConfigurationPath(c);
  if (path.empty() || !FileExists(c.dos, path)) throw FilerExit{exit_code::ConfigMissing, NotFoundHint(c)};
  bool whole = false;
  std::string data = InCodePage(c, ReadConfigurationFile(c, path, whole), whole);
  ParseResult result = ParseConfiguration(data, c.settings, c.tables, HooksOf(c));
  if (!result.ok) throw FilerExit{exit_code::ConfigWrong, WrongLineReport(c, result)};
  if (!GiveQuitAKey(c.tables))
    throw FilerExit{
        exit_code::ConfigWrong,
        std::string(tr("No key is bound to QUIT and F10 does another command: bind a key to QUIT."))};
}

}  // namespace kd
