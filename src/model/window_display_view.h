// What drawing the two file windows reads: the console it draws on, the
// windows' listings, the companion's block (paths, masks, cursor rows, the
// exit path), the DOS machine for the long form of a path and whether the
// long-file-name interface is in use. A view of the filer's state: it holds
// references and is passed by value.
#pragma once

#include "machine/dos/dos.h"
#include "model/console_state.h"
#include "model/listings.h"
#include "model/state_block.h"

namespace kd {

struct WindowDisplay {
  Console& screen;
  Listings listings;
  const StateBlock& state;
  Dos& dos;
  bool longNames;
};

}  // namespace kd
