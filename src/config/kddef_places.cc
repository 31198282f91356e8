/*
 * Turns environment values and the program's directory into an ordered list of host paths, then
 * into a hint with shell commands. Nothing here touches the disk: the caller tests the paths in
 * list order. The same structure feeds the hint, after the caller has changed it if need be.
 */
#include "config/kddef_places.h"

namespace kd {
namespace {

std::string Parent(std::string_view directory) {
  std::size_t slash = directory.rfind('/');
  // The root is its own parent: "/bin" gives "/", "/opt/bin" gives "/opt".
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(directory.substr(0, slash));
}

std::string Join(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (out.empty() || out.back() != '/') out += '/';
  return out + std::string(name);
}

}  // namespace

KdDefPlaces KdDefPlacesFor(std::string_view xdgConfigHome, std::string_view home,
                           std::string_view programDirectory) {
  KdDefPlaces places;
  if (!xdgConfigHome.empty() && xdgConfigHome[0] == '/')
    places.userDirectory = Join(xdgConfigHome, "kd");
  else if (!home.empty() && home[0] == '/')
    places.userDirectory = Join(Join(home, ".config"), "kd");
  if (!places.userDirectory.empty()) places.files.push_back(Join(places.userDirectory, "KD.DEF"));
  places.files.push_back(Join(programDirectory, "KD.DEF"));
  // From "/opt/bin" this makes "/opt/share/kd/KD.DEF".
  places.shipped = Join(Join(Join(Parent(programDirectory), "share"), "kd"), "KD.DEF");
  places.files.push_back(places.shipped);
  return places;
}

std::string ShellWord(std::string_view text) {
  // Empty text must be quoted, or the word would vanish from the command.
  bool plain = !text.empty();
  for (char c : text) {
    bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':';
    if (!safe) plain = false;
  }
  if (plain) return std::string(text);
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string KdDefNotFoundHint(const KdDefPlaces& places, std::string_view lookedIn,
                              std::string_view startWith) {
  std::string line(lookedIn);
  for (std::size_t i = 0; i < places.files.size(); ++i) line += (i ? ", " : "") + places.files[i];
  // Without a user directory there is no copy target, so only the places are listed.
  if (places.userDirectory.empty()) return line;
  std::string dir = ShellWord(places.userDirectory);
  line +=
      std::string(startWith) + "mkdir -p " + dir + " && cp " + ShellWord(places.shipped) + " " + dir + "/";
  return line;
}

}  // namespace kd
