/*
 * Supplies the texts of the English build, where a Message comes back as the very key it was made
 * from, with no lookup.
 */
#include "messages/messages.h"

namespace kd {

std::string_view tr(Message m) { return m.english(); }
std::string_view Translation(std::string_view) { return ""; }
std::string_view TranslatedCommandName(int, std::string_view english) { return english; }
bool JapaneseBuild() { return false; }

namespace {
// These lines do not pass through tr(), so they need no catalogue key.
constexpr std::string_view kSortOptionLines[] = {
    "Set Sort Option",
    " Sort Options ----",
    "",
    " y,Y .. System File to Top",
    " h,H .. Hidden File to Top",
    " r,R .. Readonly File to Top",
    " v,V .. Volume Label to Top",
    " d,D .. Directories to Top",
    " the following: ",
    "        Upcase is higher order,",
    "        Downcase is lower order",
    " f,F .. sort by filename",
    " n,N .. filename except extentions",
    " e,E .. by extentions",
    " s,S .. sort by file size",
    " t,T .. sort by time stump",
};
}  // namespace

// The span points into a constant static array, so it stays valid for the whole run.
std::span<const std::string_view> SortOptionLines() { return kSortOptionLines; }
std::string_view SwitchesQuitLine() { return ""; }

}  // namespace kd
