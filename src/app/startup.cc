#include "app/startup.h"

#include <cstring>
#include <string>

#include "app/dispatch.h"
#include "app/resize.h"
#include "base/double_byte.h"
#include "commands/exec/command_line.h"
#include "commands/exec/work_file.h"
#include "commands/nav/drive_commands.h"
#include "config/kddef_reader.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr std::string_view kFreshMark = "*ZORVA*";

char DriveLetter(std::uint8_t drive) { return char('A' + drive); }

// The DOS current directory in full form with a trailing backslash.
std::string CurrentDirectoryPath(Filer& f) {
  std::string dir;
  f.machine.dos.currentDirectory(0, dir);
  std::string full = std::string(1, DriveLetter(f.machine.dos.currentDrive())) + ":\\" + dir;
  if (!EndsInBackslash(full, f.doubleByte())) full += '\\';
  return full;
}

// --- start-up steps ------------------------------------------------------

void SetUpConsole(Filer& f) {
  DetectExpandedMemory(f.storage, f.machine.ems);
  f.startup.savedCtrlBreak = f.machine.dos.ctrlBreak();
  f.machine.dos.setCtrlBreak(false);
  ReadStartupConsole(f.screen);
  SetAttribute(f.screen, 0x0F);
  f.screenSwitched = false;
}

void SetTableDefaults(Filer& f, const std::vector<DosText>& args) {
  f.tables.setDefaults();
  for (std::size_t i = 0; i < 2; ++i) f.startup.args[i] = i < args.size() ? args[i] : "";
}

// The machine attaches the companion's block when it is built. Here the
// companion is a program the filer is started through, and the message's
// second line says how.
void CheckCompanion(Filer& f) {
  if (!f.machine.resident.attached())
    throw FilerExit{exit_code::NoCompanion, std::string(tr("Start it through r: r kd"))};
}

// The long-name interface is usable on DOS 7 and later when the volume of
// the current drive answers, and the long form of the current directory
// still starts with drive, colon and backslash.
void ProbeLongNames(Filer& f) {
  Dos& dos = f.machine.dos;
  std::string root = CurrentDirectoryPath(f).substr(0, 3);
  std::uint8_t major = 0, minor = 0;
  dos.trueVersion(major, minor);
  VolumeInfo info;
  f.startup.longNames = major >= 7 && major != 0xFF && ok(dos.volumeInfo(root, info));
  if (!f.startup.longNames) return;
  DosText longForm = LongPathForm(f.machine.dos, f.startup.longNames, CurrentDirectoryPath(f));
  if (longForm.size() < 3 || longForm.substr(1, 2) != ":\\") f.startup.longNames = false;
}

// TMP may hold a host path (the usual case) or already a DOS one.
void ReadTmp(Filer& f) {
  DosText value = f.machine.dos.getEnv("TMP");
  DosText dosPath = value;
  bool looksDos = value.size() >= 2 && value[1] == ':';
  if (!value.empty() && !looksDos && !ok(f.machine.dos.hostToDos(value, dosPath))) dosPath.clear();
  PStr<67>& tmp = f.startup.tmp;
  tmp = dosPath;
  if (!tmp.empty() && !EndsInBackslash(tmp.view(), f.doubleByte())) tmp.push_back('\\');
}

// Only a batch file of the user's own goes: another user's in a shared TMP
// is not touched.
void RemoveStaleBatch(Filer& f) { f.machine.dos.removeOwnFile(BatchFilePath(f.startup)); }

void InitialiseFreshBlock(Filer& f) {
  StateBlock& s = f.state();
  s.currentWindow = 1;
  s.exitPath = CurrentDirectoryPath(f);
  s.lastPath = s.exitPath.view();
  for (Window w : {kWindow1, kWindow2}) {
    WindowState& win = s.win(w);
    win.mask = "*.*";
    win.path = s.exitPath.view();
    const StartDirectory& start = f.tables.startDirectory(w);
    if (!start.path.empty()) win.path = start.path.view();
    win.cursorFile = win.path.str() + ".";
    win.setCursorRow(1);
  }
  s.historyCount = 0;
  for (auto& slot : s.history) slot.clear();
}

void FetchStateBlock(Filer& f) {
  if (f.state().pendingCommand.view() == kFreshMark) {
    InitialiseFreshBlock(f);
    return;
  }
  // Every command takes "the other window" as 3 minus this one.
  if (f.state().currentWindow != 1 && f.state().currentWindow != 2) f.state().currentWindow = 1;
  if (f.settings.on(sw::CommandBeep)) Beep(f.screen);
}

// Arguments 1 and 2 count only on the first start after the companion
// made the block; one that begins with an at sign is not a path.
void ApplyArguments(Filer& f) {
  StateBlock& s = f.state();
  if (s.pendingCommand[0] != '*') return;
  for (Window w : {kWindow1, kWindow2}) {
    std::string arg = f.startup.args[w.index()].str();
    if (arg.empty() || arg[0] == '@') continue;
    if (!EndsInBackslash(arg, f.doubleByte())) arg += '\\';
    std::string full = ExpandPath(f.machine.dos, arg, f.doubleByte());
    if (FitsPath(full)) s.win(w).path = full;
  }
  s.pendingCommand = "ABCDEFGH";
  s.pendingCommand.len = 0;
}

// The pause a command asked for. Its output is on the DOS screen, which is
// the terminal's normal screen, so the prompt goes through standard output,
// and that screen stays in view until the key: the user reads the output
// and sees that a key is awaited.
void HonourWaitKey(Filer& f) {
  StateBlock& s = f.state();
  if (!s.waitKeyFlag) return;
  KeepDosScreenInView(f.screen, true);
  f.machine.dos.writeStdout(tr("Hit anykey to continue...."));
  ReadKeyRaw(f.screen);
  f.machine.dos.writeStdout("\r" + std::string(26, ' ') + "\r");
  KeepDosScreenInView(f.screen, false);
  s.waitKeyFlag = 0;
}

// A handed-over command that failed or was ended by a signal says so in
// one line, which the next key clears: the user sees it without Ctrl+O.
void ReportCommandStatus(Filer& f) {
  const std::string& status = f.machine.dos.handedOverStatus();
  if (status.empty()) return;
  std::string_view text = status.rfind("SIG", 0) == 0 ? tr("ended by %1")
                          : status == "127"           ? tr("exit %1: command not found")
                          : status == "126"           ? tr("exit %1: not executable")
                                                      : tr("exit %1");
  std::string line(text);
  line.replace(line.find("%1"), 2, status);
  ClearMessageArea(f.screen);
  WriteText(f.screen, line);
  f.console.infoAreaFree = false;
}

void HonourFollowDir(Filer& f) {
  StateBlock& s = f.state();
  if (!s.followDirFlag) return;
  std::string full = CurrentDirectoryPath(f);
  if (FitsPath(full)) s.win(CurrentWindow(f.state())).path = full;
  s.followDirFlag = 0;
}

void ApplyDisplaySettings(Filer& f) {
  Settings& st = f.settings;
  if (!st.on(sw::ColourDisplay)) {
    for (int n = num::FrameColour; n <= num::EndOfDirColour; ++n) st.numbers[n] |= 0x0F;
    st.numbers[num::WindowFrameColour] |= 0x0F;
  }
  f.machine.dos.setVerify(st.on(sw::VerifyWrites));
  f.startup.searchAttrs = ListingSearchAttributes(st);
}

void SetUpFilerScreen(Filer& f) {
  SetUpPalette(f.screen);
  SetUpGeometry(f.screen);
  if (!ScreenLargeEnough(f.console.rows, f.console.columns)) throw FilerExit{exit_code::TerminalTooSmall};
  SetUpScreen(f.screen);
  DrawTitle(f.screen);
  UnmapPages(f.storage, f.machine.ems);
}

bool WindowsShowTheSame(Filer& f) {
  WindowState& a = f.state().win(kWindow1);
  WindowState& b = f.state().win(kWindow2);
  return a.path.str() + a.mask.str() == b.path.str() + b.mask.str() && a.cursorFile == b.cursorFile;
}

// When both windows show the same thing the directory is read once.
void LoadBothWindows(Filer& f) {
  LoadWindow(f.windowLoad(), kWindow1, f.state().win(kWindow1).cursorFile.view());
  if (WindowsShowTheSame(f)) {
    std::memcpy(&f.state().win(kWindow2), &f.state().win(kWindow1), sizeof(WindowState));
    CopyListing(f.listings(), kWindow1, kWindow2);
    DrawWindow(f.display(), kWindow2);
    UnmapPages(f.storage, f.machine.ems);
  } else {
    LoadWindow(f.windowLoad(), kWindow2, f.state().win(kWindow2).cursorFile.view());
  }
}

}  // namespace

void StartUp(Filer& f, const std::vector<DosText>& args) {
  SetUpConsole(f);
  SetTableDefaults(f, args);
  CheckCompanion(f);
  ProbeLongNames(f);
  LoadConfiguration(f.configurationLoad());
  f.console.filerVideoMode = f.console.startVideoMode;
  SetUpListingStorage(f.storage, f.machine.dos, f.machine.ems, f.machine.video, f.settings);
  MapScreens(f.storage, f.machine.ems);
  SaveDosScreen(f.screens());
  ReadTmp(f);
  RemoveStaleBatch(f);
  f.marks = {};
  f.quitFlag = false;
  // The copy commands read their attribute set from the settings; the
  // console's own Ctrl-Break check does not exist on this host.
  FetchStateBlock(f);
  ApplyArguments(f);
  f.state().echoFlag = f.settings.on(sw::EchoCommands);
  HonourWaitKey(f);
  HonourFollowDir(f);
  ApplyDisplaySettings(f);
  SetUpFilerScreen(f);
  // The screen comes out before the stored attributes of entries it does
  // not show are read; the main loop reads them before its first key.
  f.startup.storedBitsLater = true;
  LoadBothWindows(f);
  f.startup.storedBitsLater = false;
  ReadWorkFile(f.display(), f.marks, f.startup);
  ReportCommandStatus(f);
  // The parent's environment block has no counterpart on this host: the
  // machine's environment already is the parent's.
  SaveScreen(f.screens());
  f.screenSwitched = true;
}

}  // namespace kd
