// The catalogue's keys: every text the filer shows through tr(), as the
// English build shows it. A Message can only be made of a text listed
// here, so this list is the whole of what the two builds must agree on.
#pragma once
#include <algorithm>
#include <string_view>

namespace kd::catalogue {

// Texts kdj shows in Japanese: every sentence the user reads, the entry
// names, the menu lines.
// clang-format off
inline constexpr std::string_view kTranslated[] = {
    "Drive is not ready.",
    "Drive name is wrong.",
    " exists already. Choice overwrite or not ([y]/n)? ",
    " is readonly file. Choice remove or not ([y]/n)? ",
    "All files will be removed. OK([y]/n)?",
    "Last chance to stop. Execute? ([y]/n)? ",
    "Source file or directory doesn't exist.",
    "Can not copy.",
    " isn't able to remove.",
    "Can't make directory",
    "Can not rename.",
    "Cannot change",
    "Cannot write to disk",
    "Can't create tempolary file.",
    "   * Command executing *",
    "KD.DEF is wrong.",
    "KD.DEF is not found",
    "Execute R.COM",
    "More memory required",
    "The terminal is too small for the filer: it needs at least 80 columns and 24 rows.",
    "[ current ] ",
    "[ parent  ] ",
    " is a new drive for a directory too deep for DOS.",
    "Path is too deep: no drive letter is free.",
    "Can not enter the directory.",
    "The directory cannot be read.",
    "The command line is too long: nothing runs.",
    "A name of the command line can not be found: nothing runs.",
    "The tree shows the first 800 directories only.",
    "Run-time error: ",
    "Start it through r: r kd",
    "Line # of KD.DEF: ",
    "No key is bound to QUIT and F10 does another command: bind a key to QUIT.",
    "The directory is gone: its nearest parent is shown.",
    "Only %1 of %2 entries are listed: a mask narrows the window (P).",
    " is a new drive for a directory outside the mapped drives.",
    "The terminal or the companion r is gone.",
    " 1 .. Click ",
    " 2 .. Sort directory ",
    " 3 .. Cursor type ",
    " 4 .. Use tempolary batch file ",
    " 5 .. Use diamond keys ",
    " 6 .. Cylindlic scroll ",
    " 7 .. fast scroll mode ",
    " 8 .. Msg: Command executing ",
    " 9 .. Command beep ",
    " 0 .. Extract macros ",
    " 1 .. SORT OPTION",
    " 2 .. FILE COMPARE OPTION",
    " 3 .. BATCH HEADDER",
    " 4 .. COPY OPTION",
    " Choice file compare options",
    " If same file exists ...",
    " 0 .. overwrite ",
    " 1 .. copy new files ",
    " 2 .. inquire ",
    " 3 .. don't copy",
    " 4 .. rename source file & copy",
};

// Texts both builds show alike: headings, prompts, the title line, the
// option letters of the dialogs, and the texts of the searches, the viewer
// and the menus' one message, which kdj shows as kd does.
inline constexpr std::string_view kShared[] = {
    "[root]",
    "Now scanning directories.",
    "Input paramater",
    "Directorytree ---",
    "Command shell",
    " Choice Directory ",
    "Hit anykey to continue....",
    " on a POSIX terminal ",
    "Change drive ---",
    "Enter drive name : ",
    "Succeed in changing drive...",
    "JUMP DIRECTORY",
    "",
    "Change Switches",
    "   Switches ----",
    "Hit Keys ... ",
    "Change Options",
    " Change Options ----",
    " Hit Keys ... ",
    "Set Compare Option",
    "Set Copy Option",
    "Set Batch Headder",
    "Option: ",
    "Command: ",
    " f .. FILE ONLY ",
    " a .. ALL       ",
    " e .. EXIST     ",
    " u .. UNEXIST   ",
    " n .. NEW       ",
    " o .. OLD       ",
    " l .. LARGE     ",
    " s .. SMALL     ",
    "Invalid number.",
    "HELP",
    "Hit HELP Key",
    "INNER COMMANDS ---",
    "EXT COMMANDS ---",
    "Incremental search ----",
    "Enter Filename : ",
    "Exit ....",
    "Skipping search ----",
    "Enter Capital of Filename : ",
    "No match",
    "exit...",
    " Can't open file ....",
    "Set Mask ---",
    "Mask : ",
    "MASK LIST",
};
// clang-format on

constexpr bool Contains(const auto& list, std::string_view text) {
  return std::find(std::begin(list), std::end(list), text) != std::end(list);
}
constexpr bool IsTranslated(std::string_view text) { return Contains(kTranslated, text); }
constexpr bool IsKey(std::string_view text) { return IsTranslated(text) || Contains(kShared, text); }

}  // namespace kd::catalogue
