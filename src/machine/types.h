// Values that cross the machine interface: DOS error codes, keystrokes,
// screen cells. DOS text is std::string holding code-page bytes.
#pragma once
#include <cstdint>
#include <string>

namespace kd {

using DosText = std::string;  // bytes in the machine's code page, never UTF-8

enum class DosError : std::uint16_t {
  Ok = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  InvalidBlock = 9,
  InvalidData = 13,
  InvalidDrive = 15,
  CurrentDirectory = 16,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtected = 19,
  GeneralFailure = 31,
  FileExists = 80,
  PathTooLong = 111,  // the DOS form of a host path would pass DOS's limits
  DriveNotReady = 152,
};

inline bool ok(DosError e) { return e == DosError::Ok; }
inline int code(DosError e) { return static_cast<int>(e); }

// DOS attribute bits.
namespace attr {
constexpr std::uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Volume = 0x08, Directory = 0x10,
                       Archive = 0x20;
// Search masks: every kind of file; every entry but the volume label.
constexpr std::uint8_t AnyFile = ReadOnly | Hidden | System | Archive;
constexpr std::uint8_t AnyEntry = AnyFile | Directory;
// No DOS bit: a search of a walk through a tree, which passes over "."
// and "..", is given neither (each would cost a look at the disk).
constexpr std::uint16_t NoDotEntries = 0x100;
// No DOS bit: records from the names alone, as a count of a tree wants
// them: the attributes an entry's type and a leading dot give, a symbolic
// link by its type, no size nor time. An entry of no known type is looked
// at as in any search.
constexpr std::uint16_t NamesOnly = 0x200;
// As NamesOnly for directories alone: a count of a tree before a copy
// goes into each whatever its attributes, and needs the files' sizes.
constexpr std::uint16_t DirectoriesByName = 0x400;
}  // namespace attr

// A BIOS keystroke: the PC scan code and the character the key typed.
struct Keystroke {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  std::uint8_t shift = 0;  // shift state at the moment of the key: 1 Shift, 4 Ctrl, 8 Alt
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// BIOS shift-state bits (INT 16h function 02h).
namespace shift {
constexpr std::uint8_t RightShift = 0x01, LeftShift = 0x02, Ctrl = 0x04, Alt = 0x08;
}

}  // namespace kd
