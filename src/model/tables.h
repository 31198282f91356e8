// The configuration tables that KD.DEF fills: internal command bindings,
// external commands, extension associations, directory and mask lists,
// start directories. Defaults are set by the constructor (and again by
// setDefaults); the KD.DEF reader then overwrites rows by number.
//
// Row numbers follow the file: internal commands 0 to 37, external
// commands 1 to 99, associations 1 to 32, directory and mask shortcuts
// 1 to 16, start directories 1 and 2. The accessors take those numbers;
// the arrays underneath are indexed from 0.
#pragma once
#include <array>
#include <cstdint>

#include "base/pstr.h"
#include "model/window.h"

namespace kd {

constexpr std::uint8_t kUnboundKey = 0xFF;  // also what KEYTABLE gives a key without a code
constexpr std::uint8_t kEnterKey = 0x0D;

constexpr int kInternalCommands = 38;  // rows 0 to 37
constexpr int kExternalCommands = 99;  // rows 1 to 99
constexpr int kAssociations = 32;      // rows 1 to 32
constexpr int kDirectoryShortcuts = 16;
constexpr int kMaskShortcuts = 16;
constexpr int kStartDirectories = 2;

// One key binding: the modifier byte (1 Shift, 4 Ctrl, 8 Alt, added) and
// the key code. Unbound: modifiers 0 and key FFh.
struct KeyBinding {
  std::uint8_t mods = 0;
  std::uint8_t key = kUnboundKey;

  bool bound() const { return key != kUnboundKey; }
  bool matches(std::uint8_t m, std::uint8_t k) const { return mods == m && key == k; }
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// The configurable part of one internal command row. The row's name and
// handler are fixed and live with the dispatcher (core/dispatch.h).
struct CommandEntry {
  KeyBinding first;
  KeyBinding second;
  std::uint8_t confirm = 0;  // non-zero: ask before the command runs

  bool matches(std::uint8_t m, std::uint8_t k) const { return first.matches(m, k) || second.matches(m, k); }
};

struct ExternalCommand {
  KeyBinding binding;
  std::uint8_t wait = 0;  // copied to the state block's waitKeyFlag when the command runs
  PStr<4> mask;           // applies to entries matching "*" + mask; empty: every entry
  PStr<128> command;      // template with macros
  PStr<20> title;         // heading of the "$?" input
};

struct Association {
  std::uint8_t wait = 0;
  std::uint8_t nextEntry = 0;  // move the cursor to the next entry afterwards
  PStr<4> mask;                // extension with its dot, or ".*"; ".|||" matches nothing
  PStr<128> command;
};

struct DirectoryShortcut {
  std::uint8_t key = kUnboundKey;  // selects the row in CHOICE DIR.
  PStr<79> path;                   // fully expanded
  PStr<32> title;
};

struct MaskShortcut {
  std::uint8_t key = kUnboundKey;  // selects the row in CHOICE PATH MASK
  PStr<12> mask;
};

struct StartDirectory {
  PStr<79> path;  // empty, or a full path ending in a backslash
};

struct ConfigTables {
  ConfigTables() { setDefaults(); }
  // The defaults of a start before KD.DEF is read: nothing bound but
  // Enter to row 0; the lists say "undefined".
  void setDefaults();

  std::array<CommandEntry, kInternalCommands> commands;
  std::array<ExternalCommand, kExternalCommands> external;
  std::array<Association, kAssociations> associations;
  std::array<DirectoryShortcut, kDirectoryShortcuts> directories;
  std::array<MaskShortcut, kMaskShortcuts> masks;
  std::array<StartDirectory, kStartDirectories> startDirectories;

  // By the row numbers of the file (see the top of this header).
  CommandEntry& command(int row) { return commands[row]; }
  ExternalCommand& externalCommand(int row) { return external[row - 1]; }
  Association& association(int row) { return associations[row - 1]; }
  DirectoryShortcut& directoryShortcut(int row) { return directories[row - 1]; }
  MaskShortcut& maskShortcut(int row) { return masks[row - 1]; }
  StartDirectory& startDirectory(Window window) { return startDirectories[window.index()]; }
  const CommandEntry& command(int row) const { return commands[row]; }
  const ExternalCommand& externalCommand(int row) const { return external[row - 1]; }
  const Association& association(int row) const { return associations[row - 1]; }
  const DirectoryShortcut& directoryShortcut(int row) const { return directories[row - 1]; }
  const MaskShortcut& maskShortcut(int row) const { return masks[row - 1]; }
  const StartDirectory& startDirectory(Window window) const { return startDirectories[window.index()]; }
};

}  // namespace kd
