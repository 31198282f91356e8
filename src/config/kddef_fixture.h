// What the KD.DEF reader tests share: hooks over a small environment, a
// parse into fresh tables, and a dump of everything a file can set.
#pragma once
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "config/kddef_reader.h"

namespace kd::kddef_test {

// Paths expand against C:\CUR; variables come from a small map.
inline ConfigHooks TestHooks(std::map<std::string, std::string> env = {}) {
  ConfigHooks hooks;
  // Only a colon in second place marks a full path, which passes unchanged. "SRC" gives
  // C:\CUR\SRC, and an empty path gives the directory itself, without a trailing backslash.
  hooks.expandPath = [](std::string_view p) {
    if (p.size() >= 2 && p[1] == ':') return DosText(p);
    return p.empty() ? DosText("C:\\CUR") : "C:\\CUR\\" + DosText(p);
  };
  // The map is captured by copy, so the hook stays valid after this function returns. The reader
  // upper-cases names before asking, so keys must be upper case; an unknown name gives an empty
  // value, which then expands to C:\CUR.
  hooks.getEnv = [env](std::string_view name) {
    auto it = env.find(std::string(name));
    return it == env.end() ? DosText() : it->second;
  };
  // "/home/ann" gives H:\ann; later slashes stay as they are. Host paths elsewhere give an empty
  // result.
  hooks.hostToDos = [](std::string_view host) {
    return host.rfind("/home/", 0) == 0 ? "H:\\" + DosText(host.substr(6)) : DosText();
  };
  return hooks;
}

struct Parsed {
  Settings settings;
  ConfigTables tables;
  ParseResult result;
};

// After a wrong record the tables still hold what earlier records set, and the result tells where
// parsing stopped.
inline Parsed Parse(std::string_view text, const ConfigHooks& hooks = TestHooks()) {
  Parsed p;
  p.result = ParseConfiguration(text, p.settings, p.tables, hooks);
  return p;
}

inline std::string Hex(std::uint8_t b) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

// Everything the file can set, one line each, for comparing two parses.
inline std::string Dump(const Parsed& p) {
  std::ostringstream out;
  const ConfigTables& t = p.tables;
  // Internal commands count from row 0, the tables below from row 1. A key prints as modifiers
  // then code: "^A" is 0441.
  for (int r = 0; r < kInternalCommands; ++r) {
    const CommandEntry& e = t.command(r);
    out << "0 " << r << ' ' << Hex(e.first.mods) << Hex(e.first.key) << ' ' << Hex(e.second.mods)
        << Hex(e.second.key) << ' ' << int(e.confirm) << '\n';
  }
  for (int r = 1; r <= kExternalCommands; ++r) {
    const ExternalCommand& e = t.externalCommand(r);
    out << "1 " << r << ' ' << Hex(e.binding.mods) << Hex(e.binding.key) << ' ' << int(e.wait) << " ["
        << e.mask.view() << "] [" << e.command.view() << "] [" << e.title.view() << "]\n";
  }
  for (int r = 1; r <= kAssociations; ++r) {
    const Association& a = t.association(r);
    out << "2 " << r << ' ' << int(a.wait) << int(a.nextEntry) << " [" << a.mask.view() << "] ["
        << a.command.view() << "]\n";
  }
  // The reader keeps only the key code for both kinds of shortcut, so "^A" prints as 41 here.
  for (int r = 1; r <= kDirectoryShortcuts; ++r) {
    const DirectoryShortcut& d = t.directoryShortcut(r);
    out << "3 " << r << ' ' << Hex(d.key) << " [" << d.path.view() << "] [" << d.title.view() << "]\n";
  }
  for (int r = 1; r <= kMaskShortcuts; ++r)
    out << "4 " << r << ' ' << Hex(t.maskShortcut(r).key) << " [" << t.maskShortcut(r).mask.view() << "]\n";
  // No line starts with 5, because the reader checks that record's row and stores nothing.
  for (int w = 1; w <= kStartDirectories; ++w)
    out << "6 " << w << " [" << t.startDirectory(Window(w)).path.view() << "]\n";
  for (int n = 0; n < num::Count; ++n) out << "7 " << n << ' ' << p.settings.numbers[n] << '\n';
  for (int s = 0; s < sw::Count; ++s) out << "8 " << s << ' ' << int(p.settings.switches[s]) << '\n';
  // Options appear decoded: "900 ##41" in the file prints as "9 0 [A]".
  for (int o = 0; o < opt::Count; ++o) out << "9 " << o << " [" << p.settings.options[o].view() << "]\n";
  // Two parses with equal tables still differ here if one of them failed.
  out << "ok " << p.result.ok << " line " << p.result.errorLine << '\n';
  return out.str();
}

}  // namespace kd::kddef_test
