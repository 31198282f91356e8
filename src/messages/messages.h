// Every text the user sees goes through tr(): the English build returns it
// as it is, the Japanese build looks up its Shift-JIS form. A text reaches
// tr() as a Message, which only a key of the catalogue makes: a text
// missing from catalogue_keys.h does not compile.
#pragma once
#include <span>
#include <string_view>

#include "messages/catalogue_keys.h"

namespace kd {

// Never defined: a Message made of a text that is not a catalogue key
// calls it, which stops the compilation there.
void ThisTextIsNotInMessagesCatalogueKeys();

class Message {
 public:
  consteval Message(const char* english) : english_(english) {  // NOLINT: literals convert
    if (!catalogue::IsKey(english_)) ThisTextIsNotInMessagesCatalogueKeys();
  }
  constexpr std::string_view english() const { return english_; }

 private:
  std::string_view english_;
};

std::string_view tr(Message m);
// The catalogue's own text for an English one: the Shift-JIS form in the
// Japanese build, empty when there is none (and always in the English one).
std::string_view Translation(std::string_view english);
// The name of internal command row `row` as the help screen and the
// confirmation show it; a table of its own, since a command name may equal
// a heading that stays English ("HELP").
std::string_view TranslatedCommandName(int row, std::string_view english);
bool JapaneseBuild();

// The explanation of the sort dialog, line by line, its heading first.
// kdj's has lines of its own: no blank line under the heading, one line
// for the three on upper and lower case, two for the "n" line.
std::span<const std::string_view> SortOptionLines();
// Item 12 of the switches menu, the line that leaves it: empty in kd.
std::string_view SwitchesQuitLine();

}  // namespace kd
