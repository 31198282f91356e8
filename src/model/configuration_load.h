// What reading KD.DEF works on: DOS (the file, the environment, the
// paths), the memory and the storage of the block it reads into, the video
// for the width of a wrong line's report, the companion's block whose exit
// path is the start directory's fallback, and what it fills: the settings
// and the configuration tables. A view of the filer's state: it holds
// references and is passed by value.
#pragma once

#include "machine/bios/video.h"
#include "machine/dos/dos.h"
#include "machine/memory/memory.h"
#include "model/listing_storage.h"
#include "model/settings.h"
#include "model/state_block.h"
#include "model/tables.h"

namespace kd {

struct ConfigurationLoad {
  Dos& dos;
  Memory& memory;
  ListingStorage& storage;
  const Video& video;
  const StateBlock& state;
  Settings& settings;
  ConfigTables& tables;
  bool doubleByte;
};

}  // namespace kd
