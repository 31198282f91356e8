// The settings record: 32 numbers (lines 700-731), 32 switches (800-831)
// and 4 option strings (900-903). Defaults first, then KD.DEF overwrites
// by index, then the menus change them for the run.
#pragma once
#include <cstdint>

#include "base/pstr.h"

namespace kd {

// clang-format off
namespace num {
enum : int {
  FrameColour = 0, TitleColour, TextColour, PathColour, VolumeColour,
  DirectoryColour, SystemColour, HiddenColour, ReadOnlyColour, FileColour,
  EndOfDirColour, MarkedPerLine, CopyAttributes, CopyOption, CopyBufferSize,
  Unused15, WindowFrameColour, CursorColour, MarkColour, Unused19,
  PaletteValue, Count = 32
};
}

// What a copy does when its destination exists (number CopyOption).
namespace copy_option {
enum : int { Overwrite = 0, WhenNewer, Ask, Never, UnderANewName, Last = UnderANewName };
}

namespace sw {
enum : int {
  Click = 0, ColourDisplay, SortDirectory, CursorType, VerifyWrites,
  UseTemporaryBatch, HideVolumeLabels, HideHiddenFiles, DiamondKeys,
  UseExpandedMemory, CylindricScroll, FastScroll, CommandMessage, CommandBeep,
  ShowMacroExpansion, EchoCommands, WriteMarkFile, RewriteResetsOtherMask,
  WindowFrames, Clock, SlashSeparators, LowerCaseNames, MarkDirectories,
  AutoFileInfo, MarkByColour, BackgroundColour, ViewerPassesKeys, ShowOwnEntry,
  RollingPageKeys,
  // The windows list the host names (the long-name view).
  LongNameView,
  // The windows re-read a directory another program changed while the
  // filer waits for a key.
  FollowDisk,
  // REMOVE FILES moves the entries to the trash instead of deleting them.
  RemoveToTrash, Count = 32
};
}

namespace opt {
// clang-format on
enum : int { SortOrder = 0, CompareOptions, BatchHeader, FrameChars, Count = 4 };
}  // namespace opt

struct Settings {
  // The frame characters differ on a double-byte (DOS/V) screen.
  explicit Settings(bool doubleByte = false) { setDefaults(doubleByte); }
  void setDefaults(bool doubleByte);

  std::uint16_t numbers[num::Count] = {};
  std::uint8_t switches[sw::Count] = {};
  PStr<79> options[opt::Count];

  std::uint16_t number(int n) const { return numbers[n]; }
  bool on(int s) const { return switches[s] != 0; }
  const PStr<79>& option(int o) const { return options[o]; }
};

}  // namespace kd
