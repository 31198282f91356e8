// Where KD.DEF is looked for when KDDEF is not set, in this order: the
// user's own ($XDG_CONFIG_HOME/kd/KD.DEF, else ~/.config/kd/KD.DEF), the one
// beside the program (a build in its checkout), and the one the
// installation ships (share/kd/KD.DEF beside the bin/ the program is in).
// These are host paths: the filer turns only the one it finds into a DOS
// path, so a place that holds nothing gets no drive.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kd {

struct KdDefPlaces {
  std::string userDirectory;       // empty when neither variable gives one
  std::vector<std::string> files;  // in the order they are tried
  std::string shipped;             // the installation's copy
};

// xdgConfigHome and home as the environment has them (empty: unset); a
// relative XDG_CONFIG_HOME counts as unset. programDirectory is absolute
// and clean.
KdDefPlaces KdDefPlacesFor(std::string_view xdgConfigHome, std::string_view home,
                           std::string_view programDirectory);

// The second line of "KD.DEF is not found": the places looked in and the
// commands that start from the shipped copy. lookedIn and startWith come
// from the catalogue.
std::string KdDefNotFoundHint(const KdDefPlaces& places, std::string_view lookedIn,
                              std::string_view startWith);

// A host path as one shell word: as it is when it holds only characters
// no shell treats specially, else in single quotes.
std::string ShellWord(std::string_view text);

}  // namespace kd
