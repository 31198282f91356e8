/*
 * Both writers build DOS paths, a window's path followed by an entry's name, and pass them in one
 * call to writeHostNames with the path from MarkFilePath.
 */
#include "dir/mark_file.h"

#include <vector>

#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/listing_storage.h"

namespace kd {

// No separator is added, so tmp has to end in one already.
std::string MarkFilePath(const StartupState& startup) { return startup.tmp.str() + "markfile.lst"; }

void WriteMarkedList(const WindowLoad& v) {
  std::vector<DosText> files;
  for (const auto& [w, name] : MarkedNames(v.marks, v.listings().memory))
    files.push_back(v.state.win(w).path.str() + name.str());
  v.dos().writeHostNames(MarkFilePath(v.startup), files);
}

void WriteWindowList(const WindowLoad& v, Window w) {
  std::vector<DosText> files;
  std::string path = v.state.win(w).path.str();
  // Entry reads the listing's records, so the mapping comes before the loop.
  v.listings().map();
  for (int k = 1; k <= v.listings().of(w).count; ++k) {
    std::string name = Entry(v.listings(), w, k).name.str();
    if (name != ".." && name != "*.*") files.push_back(path + name);
  }
  v.dos().writeHostNames(MarkFilePath(v.startup), files);
}

}  // namespace kd
