#include "dir/mark_file.h"

#include <vector>

#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd {

std::string MarkFilePath(const StartupState& startup) { return startup.tmp.str() + "markfile.lst"; }

void WriteMarkedList(Filer& f) {
  std::vector<DosText> files;
  for (const auto& [w, name] : MarkedNames(f.marks, f.machine.memory))
    files.push_back(f.state().win(w).path.str() + name.str());
  f.machine.dos.writeHostNames(MarkFilePath(f.startup), files);
}

void WriteWindowList(Filer& f, Window w) {
  std::vector<DosText> files;
  std::string path = f.state().win(w).path.str();
  MapListing(f.storage, f.machine.ems);
  for (int k = 1; k <= f.listingOf(w).count; ++k) {
    std::string name = Entry(f.listings(), w, k).name.str();
    if (name != ".." && name != "*.*") files.push_back(path + name);
  }
  f.machine.dos.writeHostNames(MarkFilePath(f.startup), files);
}

}  // namespace kd
