// The console tests' machine: a headless screen of a chosen size over a
// private temporary drive, a Filer with its listing storage and screen set
// up as at start-up, and readers for cells and rows (1-based).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

#include "console/screen.h"
#include "console/window_display.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd::console_test {

// Packs a date as DOS does: years since 1980 from bit 9, month from bit 5, day in the low five
// bits. 2024-12-19 gives 44 << 9 | 12 << 5 | 19 = 5993h. Nothing is range checked.
inline std::uint16_t DosDate(int y, int m, int d) { return std::uint16_t(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are stored halved, so an odd second is lost: 04:43:06 gives 4 << 11 | 43 << 5 | 3 =
// 2563h, and so does 04:43:07.
inline std::uint16_t DosTime(int h, int m, int s) { return std::uint16_t((h << 11) | (m << 5) | (s / 2)); }
// An entry stamped 24-12-19 04:43:06.
inline FileEntry TestFile(std::string_view name, std::int64_t size = 0, std::uint8_t attrs = attr::Archive) {
  FileEntry e{};
  e.attr = attrs;
  e.name = name;
  e.size = size;
  // The date takes the high word, so comparing two stamps as plain numbers orders them by date
  // first, then by time.
  e.time = (std::uint32_t(DosDate(2024, 12, 19)) << 16) | DosTime(4, 43, 6);
  return e;
}

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { start(); }
  // The filer is built on a reference to the machine and so goes first. The directory is removed
  // last, with an error code so that a failure does not throw out of the destructor.
  ~ConsoleTest() override {
    filer_.reset();
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A new machine and filer; the previous ones go.
  void start(int columns = 80, int rows = 25, int codePage = 437) {
    filer_.reset();
    machine_.reset();
    // The directory is made once per test; a later start() finds its files and the state file
    // still there.
    if (root_.empty()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "kd-console-XXXXXX").string();
      // mkdtemp writes the final name over the X characters, so it needs the string's own writable
      // buffer.
      if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
      root_ = tmpl;
    }
    HeadlessOptions o;
    o.drives = {{'C', root_.string()}};
    o.hostCwd = root_.string();
    o.rows = rows;
    o.columns = columns;
    o.codePage = codePage;
    o.stateFile = (root_ / "state").string();  // kept, so start() again resumes
    machine_ = makeHeadlessMachine(o);
    filer_ = std::make_unique<Filer>(*machine_);
    Filer& f = *filer_;
    StateBlock& s = f.state();
    if (s.pendingCommand == std::string_view("*ZORVA*")) initialise(s);
    ReadStartupConsole(f.screen);
    SetUpListingStorage(f.storage, f.machine.dos, f.machine.ems, f.machine.video, f.settings);
    SetUpGeometry(f.screen);
    SetUpScreen(f.screen);
  }

  static void initialise(StateBlock& s) {
    s.pendingCommand = "ABCDEFGH";
    s.pendingCommand.len = 0;
    s.currentWindow = 1;
    s.exitPath = "C:\\";
    for (Window w : {kWindow1, kWindow2}) {
      s.win(w).path = "C:\\WORK\\";
      s.win(w).mask = "*.*";
      s.win(w).setCursorRow(1);
    }
    s.historyCount = 0;
  }

  Filer& f() { return *filer_; }
  Machine& machine() { return *machine_; }
  Video& video() { return machine_->video; }
  ScriptedKeyboard& keyboard() { return scriptedKeyboard(*machine_); }
  void type(Keystroke k) { keyboard().push(k); }
  void typeText(std::string_view text) {
    for (char c : text) type(letter(c));
  }

  // Rows and columns count from 1 here and from 0 in Video.
  Cell cell(int row, int col) { return video().readCell(row - 1, col - 1); }
  std::string text(int row, int col, int length) {
    std::string s;
    for (int c = col; c < col + length; ++c) s.push_back(char(cell(row, c).ch));
    return s;
  }
  std::string rowText(int row) { return text(row, 1, video().columns()); }
  std::string screenText() {
    std::string s;
    for (int r = 1; r <= video().rows(); ++r) s += rowText(r) + "\n";
    return s;
  }
  bool screenHas(std::string_view t) { return screenText().find(t) != std::string::npos; }

  // Window w lists these entries (count set, Top 0).
  void list(Window w, std::initializer_list<FileEntry> entries) {
    // The listing is mapped before Entry writes into it. Since k is raised before use, entries go
    // in from number 1 and k ends as the count.
    MapListing(f().storage, f().machine.ems);
    int k = 0;
    for (const FileEntry& e : entries) Entry(f().listings(), w, ++k) = e;
    f().listingOf(w).count = std::uint16_t(k);
    f().listingOf(w).top = 0;
  }

 private:
  std::filesystem::path root_;
  // Declared before filer_ so that it is destroyed after it, even when start() throws in the
  // constructor and the destructor body never runs.
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Filer> filer_;
};

}  // namespace kd::console_test
