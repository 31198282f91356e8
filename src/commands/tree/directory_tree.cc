#include "commands/tree/directory_tree.h"

#include <map>
#include <new>
#include <optional>

#include "base/path.h"
#include "commands/nav/drive_commands.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

constexpr std::size_t kTreeLineWidth = 34;

// A node eight levels down has 21 characters of prefix and 3 of "+- ", so a 12-character name
// loses its last 2. Only the drawing is cut; the path is kept whole.
std::string TreeLine(std::string_view text) {
  std::string line(text.substr(0, kTreeLineWidth));
  line.resize(kTreeLineWidth, ' ');
  return line;
}

struct Scan {
  Dos& dos;
  ChoiceList& items;
  TreePaths& paths;
  std::string preselect;
  int n = 1;
  int selected = 1;
  bool full = false;  // the node buffers are used up
  // The paths of nodes below the DOS limit, in their deep form, which no
  // slot of the node paths holds.
  std::map<int, std::string> deep{};
};

// The next directory of the search (not "." or "..", not a link), or none.
std::optional<FindRecord> NextDirectory(Dos& dos, FindState& search, DosError e, FindRecord& r) {
  for (; ok(e); e = dos.findNext(search, r)) {
    if (!(r.attr & attr::Directory) || r.link) continue;
    if (r.name == "." || r.name == "..") continue;
    return r;
  }
  return std::nullopt;
}

// Depth first, in the order the directory gives its entries; the look-ahead
// to the next sibling decides whether the children's lines carry a bar.
void ScanLevel(Scan& s, const std::string& prefix, const std::string& dir) {
  FindState search;
  FindRecord r;
  std::optional<FindRecord> here =
      NextDirectory(s.dos, search, s.dos.findFirst(DeepForm(dir) + "*.*", attr::Directory, search, r), r);
  while (here) {
    // Past the DOS limit the walk names its paths in their deep form.
    std::string child = DeepForm(dir + here->name.str() + "\\");
    std::optional<FindRecord> next = NextDirectory(s.dos, search, s.dos.findNext(search, r), r);
    if (s.n == kMaxTreeNodes) {
      s.full = true;
      return;
    }
    ++s.n;
    s.items.item[std::size_t(s.n)] = TreeLine(prefix + "+- " + here->name.str());
    if (IsDeepForm(child))
      s.deep[s.n] = child;
    else
      s.paths.path[std::size_t(s.n)] = child;
    if (child == s.preselect) s.selected = s.n;
    ScanLevel(s, prefix + (next ? "|  " : "   "), child);
    if (s.full) return;
    here = next;
  }
}

std::string ChooseNode(const Screens& screens, Window popupOver, Scan& s) {
  SaveScreen(screens);
  OpenPopup(screens.screen, popupOver);
  int cursor = s.selected;
  std::uint8_t modifiers = 0, key = 0;
  ChooseFromList(screens.screen, s.items, 1, s.n, cursor, modifiers, key);
  RestoreScreen(screens);
  bool chosen = cursor >= 1 && (key == keycode::CR || key == keycode::Space);
  if (!chosen) return {};
  auto deep = s.deep.find(cursor);
  return deep != s.deep.end() ? deep->second : s.paths.path[std::size_t(cursor)].str();
}

}  // namespace

std::string DirectoryTree(const Screens& screens, const DosBlocks& blocks, Window popupOver,
                          std::string_view title, std::string_view preselect) {
  Console& screen = screens.screen;
  ClearMessageArea(screen);
  WriteLine(screen, tr("Directorytree ---"));
  std::optional<char> answer = AskDrive(screen, blocks.dos, preselect.empty() ? 'C' : preselect[0]);
  if (!answer) return {};
  char letter = *answer >= 'a' && *answer <= 'z' ? char(*answer - 32) : *answer;
  WriteLine(screen, std::string(1, letter) + ":");
  WriteText(screen, tr("Now scanning directories."));
  FarPtr itemBlock = DosAllocOrExit(blocks.dos, blocks.storage, sizeof(ChoiceList));
  FarPtr pathBlock = DosAllocOrExit(blocks.dos, blocks.storage, sizeof(TreePaths));
  auto* items = new (blocks.memory.at(itemBlock)) ChoiceList();
  auto* paths = new (blocks.memory.at(pathBlock)) TreePaths();
  items->item[0] = title;
  items->item[1] = TreeLine(tr("[root]"));
  paths->path[1] = std::string(1, letter) + ":\\";
  Scan s{blocks.dos, *items, *paths, std::string(preselect)};
  ScanLevel(s, "", paths->path[1].str());
  if (s.full) {
    WriteLine(screen);
    WriteText(screen, tr("The tree shows the first 800 directories only."));
  }
  std::string result = ChooseNode(screens, popupOver, s);
  items->~ChoiceList();
  paths->~TreePaths();
  DosFree(blocks.dos, blocks.storage, pathBlock);
  DosFree(blocks.dos, blocks.storage, itemBlock);
  return result;
}

}  // namespace kd
