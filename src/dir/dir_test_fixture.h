// A filer on the headless machine over a private temporary tree, with the
// directory engine's state set up the way start-up leaves it, for the
// tests of loading, sorting and storage.
//
//   c/    drive C:
//   tmp/  drive T:, the TMP directory
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/time.h>
#include <vector>

#include "console/window_display.h"
#include "dir/load_window.h"
#include "machine/headless/headless.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd::dirtest {

// Gives each test real host files behind the DOS drives. A test creates files with makeDir,
// makeFile or makeFiles, calls start(), then load(), and checks the listing or the screen. The
// accessors dereference the machine and filer pointers, which are empty until start() has run.
class DirTest : public ::testing::Test {
 protected:
  DirTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kd-dir-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself with a unique suffix, so tmpl holds
    // the real directory name only after this call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "c");
    std::filesystem::create_directories(root_ / "tmp");
    options.drives = {{'C', host("c")}, {'T', host("tmp")}};
    options.hostCwd = host("c");
  }
  ~DirTest() override {
    // The filer holds a reference to the machine and so goes first; both are gone before the tree
    // under their drives is deleted.
    filer_.reset();
    machine_.reset();
    std::error_code ec;
    // The owner's rights on the root are restored in case a test took them away, which would block
    // the removal. Errors go into ec, since a destructor must not throw.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(root_, ec);
  }

  std::string host(std::string_view rel) const { return (root_ / std::string(rel)).string(); }
  void makeDir(std::string_view rel) { std::filesystem::create_directories(host(rel)); }
  void makeFile(std::string_view rel, std::size_t bytes = 0, std::time_t mtime = 0) {
    std::filesystem::create_directories(std::filesystem::path(host(rel)).parent_path());
    // The temporary stream closes at the end of this statement, so the data is written before
    // utimes sets the time; a later write would change it again. An mtime of 0 keeps the time of
    // writing.
    std::ofstream(host(rel), std::ios::binary) << std::string(bytes, 'x');
    if (mtime) {
      timeval tv[2] = {{mtime, 0}, {mtime, 0}};
      utimes(host(rel).c_str(), tv);
    }
  }
  void makeFiles(std::string_view dir, int n) {
    for (int i = 1; i <= n; ++i) {
      char name[32];
      // The zero padding makes name order equal number order up to 9999.
      std::snprintf(name, sizeof name, "/F%04d.TXT", i);
      makeFile(std::string(dir) + name);
    }
  }

  // The machine and the filer as start-up leaves them before the windows
  // are loaded: settings, search attributes, storage, geometry, both
  // windows on C:\ and exitPath and lastPath there too.
  Filer& start(std::function<void(Settings&)> configure = {}) {
    // A test may call start() again: the old filer is dropped before the machine it refers to is
    // replaced, while the files on disk stay.
    filer_.reset();
    machine_ = makeHeadlessMachine(options);
    filer_ = std::make_unique<Filer>(*machine_);
    Filer& f = *filer_;
    f.settings.switches[sw::SortDirectory] = 1;
    f.startup.tmp = "T:\\";
    // The test's changes must come before the next steps, because the search attributes and the
    // listing storage are set up from the settings.
    if (configure) configure(f.settings);
    f.startup.searchAttrs = ListingSearchAttributes(f.settings);
    DetectExpandedMemory(f.storage, f.machine.ems);
    SetUpListingStorage(f.storage, f.machine.dos, f.machine.ems, f.machine.video, f.settings);
    SetUpGeometry(f.screen);
    StateBlock& s = f.state();
    s.exitPath = "C:\\";
    s.lastPath = "C:\\";
    s.currentWindow = 1;
    for (Window w : {kWindow1, kWindow2}) {
      s.win(w).path = "C:\\";
      s.win(w).mask = "*.*";
      s.win(w).setCursorRow(1);
    }
    return f;
  }
  Filer& filer() { return *filer_; }
  Machine& machine() { return *machine_; }
  WindowState& win(Window w) { return filer_->state().win(w); }
  WindowListing& listing(Window w) { return filer_->listingOf(w); }

  void load(Window w, std::string_view path, std::string_view target = "") {
    // The path ends in a backslash, as the mask is appended to it directly.
    win(w).path = path;
    LoadWindow((*filer_).windowLoad(), w, target);
  }

  std::vector<std::string> names(Window w) {
    MapListing(filer_->storage, filer_->machine.ems);
    std::vector<std::string> out;
    for (int k = 1; k <= listing(w).count; ++k) out.push_back(Entry(filer_->listings(), w, k).name.str());
    return out;
  }
  FileEntry& entry(Window w, int k) {
    MapListing(filer_->storage, filer_->machine.ems);
    // This is a reference into the mapped listing, not a copy, so a later load can change what it
    // shows. Entries count from 1 and k is not checked.
    return Entry(filer_->listings(), w, k);
  }

  // The three rows of the message area, as text.
  std::string messageArea() {
    std::string s;
    Video& v = machine_->video;
    // readCell counts from 0, so these are screen rows 2 to 4 without the first and last column.
    // The rows are joined without a separator, 78 characters each on an 80-column screen.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c < v.columns() - 1; ++c) s.push_back(char(v.readCell(r, c).ch));
    return s;
  }
  std::string screenRow(int row) {  // 1-based
    std::string s;
    Video& v = machine_->video;
    for (int c = 0; c < v.columns(); ++c) s.push_back(char(v.readCell(row - 1, c).ch));
    return s;
  }

  // Read by start(), so a change takes effect at the next call of it.
  HeadlessOptions options;

 private:
  std::filesystem::path root_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Filer> filer_;
};

}  // namespace kd::dirtest
