/*
 * Turns a row number of the internal command table into the name shown to the user. The row is the
 * index into a fixed array, and the name found there goes with the row through the message
 * translation, which gives the text returned. The array's order must therefore follow the command
 * table's.
 */
#include "model/command_names.h"

#include <iterator>

#include "messages/messages.h"
#include "model/tables.h"

namespace kd {

namespace {

// The names users bind and see, spellings included (EXCANGE WINDOW, SET
// TIME STUMP); rows 0 and 4 have none.
constexpr const char* kNames[] = {
    "",                   // 0
    "QUIT",               // 1
    "SHOW DOS PLANE",     // 2
    "SHELL",              // 3
    "",                   // 4
    "HELP",               // 5
    "EXCANGE WINDOW",     // 6
    "COPY WINDOW",        // 7
    "ROOT DIR.",          // 8
    "SET EXIT-PATH",      // 9
    "JUMP TO EXIT-PATH",  // 10
    "CHANGE DRIVE",       // 11
    "MAKE DIR.",          // 12
    "PARENT DIR.",        // 13
    "CHOICE DIR.",        // 14
    "REWRITE DISP.",      // 15
    "MARK FILES",         // 16
    "REVERSE MARKS",      // 17
    "MARK ALL FILES",     // 18
    "COPY FILES",         // 19
    "REMOVE FILES",       // 20
    "MOVE FILES",         // 21
    "RENAME FILES",       // 22
    "CHOICE PATH MASK",   // 23
    "SET PATH MASK",      // 24
    "CLEAR WINDOW",       // 25
    "FILE INFO.",         // 26
    "SET FILE ATTR.",     // 27
    "SET TIME STUMP",     // 28
    "VIEW FILE",          // 29
    "MARK BACKWARD",      // 30
    "TOP/BOTTOM",         // 31
    "INCREMENTAL SRCH.",  // 32
    "SKIP SEARCH",        // 33
    "COMPARE FILES",      // 34
    "CHANGE SWITCHES",    // 35
    "CHANGE OPTIONS",     // 36
    "CHOICE MARK",        // 37
};
// Stops the build when a command is added without a name here, which would let the lookup read
// past the array. It compares sizes only, so a wrong order goes unnoticed.
static_assert(std::size(kNames) == kInternalCommands);

}  // namespace

std::string_view CommandName(int row) {
  // Valid rows are 0 to 37; -1 and 38 both give an empty name.
  if (row < 0 || row >= kInternalCommands) return {};
  return TranslatedCommandName(row, kNames[row]);
}

}  // namespace kd
