// The fixture of the filer's scenario tests: a temporary tree with files,
// directories and times, drives mapped into it, a KD.DEF written from a
// string, the headless machine, keys typed in advance, a run of the whole
// filer until the script ends, and the screen read back as text and
// attributes.
//
// Layout of the tree (all under one private temporary directory):
//   c/       drive C:, the start directory unless startDir says otherwise
//   kddef/   drive K:, holds KD.DEF; KDDEF names it
//   tmp/     drive T:, the TMP directory
//   state    the companion's state file, kept across runs, so a second
//            run() resumes from what the first left
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/run_filer.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd::scenario {

// A KD.DEF that binds what the core tests use.
inline constexpr std::string_view kBasicKdDef = "; bindings for the scenario tests\r\n"
                                                "001 Q\r\n"        // QUIT
                                                "006 X\r\n"        // EXCANGE WINDOW
                                                "007 O\r\n"        // COPY WINDOW
                                                "008 [CLR]\r\n"    // ROOT DIR.
                                                "009 E\r\n"        // SET EXIT-PATH
                                                "010 J\r\n"        // JUMP TO EXIT-PATH
                                                "011 L\r\n"        // CHANGE DRIVE
                                                "013 [BS]\r\n"     // PARENT DIR.
                                                "016 [SPC]\r\n"    // MARK FILES
                                                "017 R\r\n"        // REVERSE MARKS
                                                "018 A\r\n"        // MARK ALL FILES
                                                "030 \\[SPC]\r\n"  // MARK BACKWARD (Shift+Space)
                                                "031 T\r\n"        // TOP/BOTTOM
                                                "004 Z\r\n"        // the silent row
                                                "812 -\r\n"  // no "Command executing" line unless a test asks
                                                "819 -\r\n";  // no clock: the title row stays as drawn

// Time stamps for tree entries: local time, as DOS shows it.
struct Stamp {
  int year = 2020, month = 1, day = 1, hour = 12, minute = 0, second = 0;
};

// Standard output of the process goes to a file while the filer runs.
class StdoutCapture {
 public:
  explicit StdoutCapture(const std::string& file) : file_(file) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutCapture() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string file_;
  int saved_ = -1;
};

class Scenario : public ::testing::Test {
 protected:
  Scenario() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kd-scenario-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    for (const char* d : {"c", "kddef", "tmp"}) std::filesystem::create_directories(root_ / d);
    options.drives = {{'C', host("c")}, {'K', host("kddef")}, {'T', host("tmp")}};
    options.hostCwd = host("c");
    options.stateFile = host("state");
    writeKdDef(kBasicKdDef);
  }
  ~Scenario() override {
    filer_.reset();
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // --- the tree ---------------------------------------------------------
  std::string host(std::string_view rel) const { return (root_ / std::string(rel)).string(); }
  void makeDir(std::string_view rel, Stamp t = {}) {
    std::filesystem::create_directories(host(rel));
    setTime(rel, t);
  }
  void makeFile(std::string_view rel, std::string_view content = "", Stamp t = {}) {
    std::filesystem::create_directories(std::filesystem::path(host(rel)).parent_path());
    std::ofstream(host(rel), std::ios::binary) << content;
    setTime(rel, t);
  }
  // Files f0001.txt ... in dir, for long listings.
  void makeFiles(std::string_view dir, int n, std::string_view stem = "F") {
    for (int i = 1; i <= n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%.*s%04d.TXT", int(stem.size()), stem.data(), i);
      makeFile(std::string(dir) + "/" + name);
    }
  }
  void setTime(std::string_view rel, Stamp t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900, tm.tm_mon = t.month - 1, tm.tm_mday = t.day;
    tm.tm_hour = t.hour, tm.tm_min = t.minute, tm.tm_sec = t.second, tm.tm_isdst = -1;
    timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    utimes(host(rel).c_str(), tv);
  }
  bool exists(std::string_view rel) const { return std::filesystem::exists(host(rel)); }
  void mapDrive(char letter, std::string_view rel) { options.drives[letter] = host(rel); }
  void startIn(std::string_view rel) { options.hostCwd = host(rel); }

  // --- configuration and environment ------------------------------------
  // Lines may end in CR LF or LF alone.
  void writeKdDef(std::string_view text) {
    std::ofstream(host("kddef/KD.DEF"), std::ios::binary) << text;
    setEnv("KDDEF", host("kddef"));
    setEnv("TMP", host("tmp"));
  }
  void removeKdDef() { std::filesystem::remove(host("kddef/KD.DEF")); }
  void setEnv(const std::string& name, const std::string& value) {
    for (auto& [k, v] : options.environment)
      if (k == name) {
        v = value;
        return;
      }
    options.environment.emplace_back(name, value);
  }
  // A state file without the companion's signature: the filer must refuse.
  void breakCompanion() { std::ofstream(host("state"), std::ios::binary) << "not the companion"; }
  void forgetState() { std::filesystem::remove(host("state")); }

  // --- keys -------------------------------------------------------------
  void type(Keystroke k) { script_.push_back({k}); }
  void type(std::initializer_list<Keystroke> keys) {
    for (auto k : keys) type(k);
  }
  void type(Keystroke k, int times) {
    for (int i = 0; i < times; ++i) type(k);
  }
  void typeText(std::string_view text) {
    for (char c : text) type(letter(c));
  }
  void noKeyYet() { script_.push_back({std::nullopt}); }
  // With the terminal's timing: pressed once after a pause and let go; or
  // held, the key and its repeats, and let go after the last one.
  void tap(Keystroke k) { script_.push_back({k, Typed::Tapped}); }
  void hold(Keystroke k, int repeats) { script_.push_back({k, Typed::Held, repeats}); }
  // Reading this key throws a host exception (std::runtime_error(what)).
  void failHost(const std::string& what) { script_.push_back({std::nullopt, Typed::Failure, 0, what}); }
  // Something done (another program at work on the files, say) while the
  // filer waits for the next key.
  void meanwhile(std::function<void()> what) {
    script_.push_back({std::nullopt, Typed::Ahead, 0, {}, 0, 0, std::move(what)});
  }
  // The terminal takes a new size while the filer waits for the next key.
  void resizeTo(int rows, int columns) {
    script_.push_back({std::nullopt, Typed::Ahead, 0, {}, rows, columns});
  }
  static Keystroke shifted(std::uint8_t scanCode) { return key(scanCode, 0, shift::LeftShift); }

  // --- running ----------------------------------------------------------
  // A new machine over the same tree and state file, the keys typed so far,
  // and the whole filer until it ends or the keys run out.
  int run(std::vector<DosText> args = {}) {
    filer_.reset();
    machine_ = makeHeadlessMachine(options);
    for (const Typed& t : script_) {
      if (t.how == Typed::Failure)
        keyboard().pushHostFailure(t.failure);
      else if (!t.key && t.meanwhile)
        keyboard().pushNoKeyYet(t.meanwhile);
      else if (!t.key && t.rows)
        keyboard().pushNoKeyYet([this, t] { machine_->video.resize(t.rows, t.columns); });
      else if (!t.key)
        keyboard().pushNoKeyYet();
      else if (t.how == Typed::Tapped)
        keyboard().tap(*t.key);
      else if (t.how == Typed::Held)
        keyboard().hold(*t.key, t.repeats);
      else
        keyboard().push(*t.key);
    }
    script_.clear();
    if (shiftPollHook) keyboard().setShiftPollHook(shiftPollHook);
    filer_ = std::make_unique<Filer>(*machine_);
    StdoutCapture capture(host("stdout"));
    int code = RunFiler(*filer_, args);
    stdout_ = capture.text();
    bool expected = std::exchange(runTimeErrorExpected_, false);
    if (code == exit_code::RunTimeError && !expected)
      ADD_FAILURE() << "the filer ended in a run-time error; it wrote: " << stdout_;
    return code;
  }
  // The next run may end in a run-time error (exit code 255); any other
  // run that does fails the test.
  void expectRunTimeError() { runTimeErrorExpected_ = true; }
  // What the last run wrote to standard output (the exit messages, the
  // "Hit anykey" pause), host text.
  const std::string& standardOutput() const { return stdout_; }

  Machine& machine() { return *machine_; }
  Filer& filer() { return *filer_; }
  StateBlock& state() { return filer_->state(); }
  ScriptedKeyboard& keyboard() { return scriptedKeyboard(*machine_); }
  int beeps() { return keyboard().beeps(); }

  WindowListing& listing(Window w) { return filer_->listingOf(w); }
  int top(Window w) { return listing(w).top; }
  int cursorRow(Window w) { return state().win(w).cursorRow(); }
  std::string path(Window w) { return state().win(w).path.str(); }
  FileEntry& entry(Window w, int k) {
    MapListing(filer_->storage, filer_->machine.ems);
    return Entry(filer_->listings(), w, k);
  }
  std::string entryName(Window w, int k) { return entry(w, k).name.str(); }
  // Names of the marked entries of w in listing order.
  std::vector<std::string> markedInListing(Window w) {
    std::vector<std::string> out;
    for (int k = 1; k <= listing(w).count; ++k)
      if (entry(w, k).mark) out.push_back(entryName(w, k));
    return out;
  }

  // --- the screen (rows and columns from 1) ------------------------------
  Cell cell(int row, int col) { return machine_->video.readCell(row - 1, col - 1); }
  std::string rowText(int row) {
    std::string s;
    for (int c = 1; c <= machine_->video.columns(); ++c) s.push_back(char(cell(row, c).ch));
    return s;
  }
  std::vector<std::uint8_t> rowAttrs(int row) {
    std::vector<std::uint8_t> a;
    for (int c = 1; c <= machine_->video.columns(); ++c) a.push_back(cell(row, c).attr);
    return a;
  }
  std::string screenText() {
    std::string s;
    for (int r = 1; r <= machine_->video.rows(); ++r) s += rowText(r) + "\n";
    return s;
  }
  bool screenHas(std::string_view text) { return screenText().find(text) != std::string::npos; }
  // A row as the terminal shows it: host text where the screen carries
  // it, else the cells' bytes.
  std::string shownRow(int row, int lastColumn = 0) {
    std::vector<HostRun> runs = machine_->video.shownHostRuns();
    std::string s;
    int end = lastColumn > 0 ? lastColumn : machine_->video.columns();
    for (int c = 1; c <= end;) {
      auto run = std::find_if(runs.begin(), runs.end(),
                              [&](const HostRun& r) { return r.row == row - 1 && r.col == c - 1; });
      if (run != runs.end()) {
        s += run->text;
        c += run->width();
      } else {
        s.push_back(char(cell(row, c++).ch));
      }
    }
    return s;
  }
  std::string shownScreen() {
    std::string s;
    for (int r = 1; r <= machine_->video.rows(); ++r) s += shownRow(r) + "\n";
    return s;
  }
  bool shownScreenHas(std::string_view text) { return shownScreen().find(text) != std::string::npos; }

  HeadlessOptions options;
  // Added to the keyboard's shift state at every poll of the next runs.
  std::function<std::uint8_t()> shiftPollHook;

 private:
  std::filesystem::path root_;
  struct Typed {
    std::optional<Keystroke> key;  // nullopt: "no key yet"
    enum How { Ahead, Tapped, Held, Failure } how = Ahead;
    int repeats = 0;
    std::string failure = {};
    int rows = 0, columns = 0;             // a resize instead of a key
    std::function<void()> meanwhile = {};  // done while the filer waits, instead of a key
  };
  std::vector<Typed> script_;
  bool runTimeErrorExpected_ = false;
  std::string stdout_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Filer> filer_;
};

}  // namespace kd::scenario
