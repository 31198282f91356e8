#include "config/kddef_reader.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "model/paths.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "base/double_byte.h"
#include "messages/messages.h"
#include "model/dos_memory.h"

namespace kd {

namespace {

constexpr std::uint16_t kConfigSearchAttrs = 0x27;  // read-only, hidden, system, archive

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

DosText AsDosPath(Dos& dos, const DosText& value) {
  if (value.empty() || value[0] != '/') return value;
  DosText converted;
  return ok(dos.hostToDos(value, converted)) ? converted : value;
}

ConfigHooks HooksOf(Filer& f) {
  ConfigHooks hooks;
  hooks.expandPath = [&f](std::string_view path) { return ExpandPath(f, path); };
  hooks.getEnv = [&f](std::string_view name) { return f.machine.dos.getEnv(name); };
  hooks.hostToDos = [&f](std::string_view host) {
    DosText converted;
    return ok(f.machine.dos.hostToDos(host, converted)) ? converted : DosText();
  };
  hooks.doubleByte = f.doubleByte();
  return hooks;
}

// At most kMaxConfigBytes of the file, read through a DOS memory block as
// the filer has no heap of its own.
std::string ReadConfigurationFile(Filer& f, std::string_view path) {
  Dos& dos = f.machine.dos;
  std::int64_t size = 0;
  if (!FileExists(dos, path, &size)) throw FilerExit{3};
  std::uint32_t bytes = std::uint32_t(std::clamp<std::int64_t>(size, 1, kMaxConfigBytes));
  FarPtr buffer = DosAllocOrExit(f, bytes);
  std::uint16_t handle = 0;
  if (!ok(dos.open(path, open_mode::Read, handle))) {
    DosFree(f, buffer);
    throw FilerExit{3};
  }
  std::size_t got = 0;
  DosError read = dos.read(handle, f.machine.memory.at(buffer), bytes, got);
  dos.close(handle);
  if (!ok(read)) got = 0;
  std::string data(reinterpret_cast<const char*>(f.machine.memory.at(buffer)), got);
  DosFree(f, buffer);
  return data;
}

}  // namespace

DosText ConfigurationPath(Filer& f) {
  Dos& dos = f.machine.dos;
  std::string name = "kd.def";
  std::string directory;
  DosText variable = dos.getEnv("KDDEF");
  if (!variable.empty()) {
    DosText full = ExpandPath(f, AsDosPath(dos, variable));
    if (FileExists(dos, full)) std::tie(directory, name) = SplitAtLastBackslash(full, f.doubleByte());
    else directory = full;  // the variable names a directory
  } else {
    directory = SplitAtLastBackslash(dos.programDirectory(), f.doubleByte()).first;
  }
  if (directory.empty()) directory = f.state().exitPath.str();
  if (!EndsInBackslash(directory, f.doubleByte())) directory.push_back('\\');
  return directory + name;
}

void LoadConfiguration(Filer& f) {
  std::string data = ReadConfigurationFile(f, ConfigurationPath(f));
  if (!ParseConfiguration(data, f.settings, f.tables, HooksOf(f)).ok) throw FilerExit{2};
}

}  // namespace kd
