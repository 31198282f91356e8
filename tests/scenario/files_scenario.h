// The scenario set-up of the file command tests: bindings for every file
// command, sorted listings, and helpers to put the cursor on an entry, to
// read host files and to take a checksum of every file of a tree.
#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "scenario/scenario.h"

namespace kd::files_test {

inline std::string FilesKdDef(std::string_view extra = {}) {
  return std::string("; file command bindings\r\n"
                     "001 Q\r\n"      // QUIT
                     "012 K\r\n"      // MAKE DIR.
                     "016 [SPC]\r\n"  // MARK FILES
                     "019 C\r\n"      // COPY FILES
                     "020 D\r\n"      // REMOVE FILES
                     "021 M\r\n"      // MOVE FILES
                     "022 R\r\n"      // RENAME FILES
                     "026 F\r\n"      // FILE INFO.
                     "027 H\r\n"      // SET FILE ATTR.
                     "028 T\r\n"      // SET TIME STUMP
                     "802 +\r\n"      // sorted by name
                     "812 -\r\n"
                     "819 -\r\n"
                     "900 n\r\n") +
         std::string(extra);
}

class FilesScenario : public scenario::Scenario {
 protected:
  FilesScenario() {
    writeKdDef(FilesKdDef());
    makeDir("c/SRC");
    makeDir("c/DST");
  }
  void option(int copyOption) { writeKdDef(FilesKdDef("713 " + std::to_string(copyOption) + "\r\n")); }

  int indexOf(Window w, std::string_view name) {
    for (int k = 1; k <= listing(w).count; ++k)
      if (entryName(w, k) == name) return k;
    return 0;
  }
  std::string underCursor(Window w) { return entryName(w, top(w) + cursorRow(w)); }
  // Runs the filer on windows SRC and DST with no keys, so that the next
  // keys can be worked out from the listing.
  void open(std::string left = "C:\\SRC", std::string right = "C:\\DST") {
    left_ = left, right_ = right;
    forgetState();  // a fresh start takes the windows' paths from the arguments
    run({left, right});
    at_ = 0;
  }
  void again() {
    run({left_, right_});
    at_ = 0;
  }
  // Keys from where window 1's cursor is (after the last run and the keys
  // typed since) to the entry.
  void typeMoveTo(std::string_view name) {
    int from = at_ ? at_ : top(kWindow1) + cursorRow(kWindow1), to = indexOf(kWindow1, name);
    ASSERT_NE(to, 0) << name;
    for (; from < to; ++from) type(key(scan::Down));
    for (; from > to; --from) type(key(scan::Up));
    at_ = to;
  }
  void typeMark(std::string_view name) {
    typeMoveTo(name);
    type(key(scan::Space));
    if (at_ < listing(kWindow1).count) ++at_;
  }
  void typeEnter() { type(key(scan::Enter, '\r')); }
  void typeEsc() { type(key(scan::Esc, 0x1B)); }
  void typeBackspace(int n) { type(key(scan::Backspace, 0x08), n); }
  // Letters, with Esc and Enter written as \x1b and \r.
  void typeKeys(std::string_view keys) {
    for (char k : keys) {
      if (k == '\x1b')
        typeEsc();
      else if (k == '\r')
        typeEnter();
      else
        type(letter(k));
    }
    at_ = 0;
  }
  void typeKey(char c) {
    type(letter(c));
    at_ = 0;
  }
  // Whether the temporary file system keeps the extended attribute of the
  // hidden, system and archive bits.
  bool xattrsWork() {
    makeFile("probe");
    bool works = setxattr(host("probe").c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
    std::filesystem::remove(host("probe"));
    return works;
  }
  // The files this process has open in directory rel, named or not yet
  // named (a copy writes a new file without a name), each as its stat.
  std::vector<struct stat> filesOpenIn(std::string_view rel) {
    std::vector<struct stat> out;
    std::string dir = std::filesystem::weakly_canonical(host(rel)).string() + "/";
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      struct stat st {};
      if (!ec && target.starts_with(dir) && target.find('/', dir.size()) == std::string::npos &&
          stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
        out.push_back(st);
    }
    return out;
  }
  std::string read(std::string_view rel) {
    std::ifstream in(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every regular file and link below rel with its content (or target).
  std::map<std::string, std::string> snapshot(std::string_view rel) {
    std::map<std::string, std::string> out;
    namespace fs = std::filesystem;
    for (auto& e : fs::recursive_directory_iterator(host(rel))) {
      std::string name = fs::relative(e.path(), host(rel)).string();
      if (e.is_symlink())
        out[name] = "-> " + fs::read_symlink(e.path()).string();
      else if (e.is_regular_file())
        out[name] = read(std::string(rel) + "/" + name);
      else if (e.is_directory())
        out[name + "/"] = "";
    }
    return out;
  }

  std::string left_ = "C:\\SRC", right_ = "C:\\DST";
  int at_ = 0;
};

}  // namespace kd::files_test
