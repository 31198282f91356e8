// Bytes the terminal gets per key: the whole filer on the headless machine
// with the shipped KD.DEF, a window of 1,000 entries, and after every key
// the frame the terminal display would send (Frame::of the video, then
// renderFrame against the frame sent before). Keys are sorted by what they
// did to the window: a cursor move within the page, one that scrolls the
// listing by one line, a page move, a mark. The clock is switched off
// (819 -) for those figures and measured on its own: once a second while
// the filer waits for a key.
// Prints figures; never fails on a slow machine.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "app/run_filer.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"
#include "machine/term/renderer.h"
#include "model/filer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kKeys = 10000, kEntries = 1000;

// What the terminal got: bytes, and the cells that changed, which no
// renderer can leave out without the terminal scrolling for it.
struct Sent {
  long bytes = 0, cells = 0;
  Sent& operator+=(const Sent& o) {
    bytes += o.bytes;
    cells += o.cells;
    return *this;
  }
};

struct Tally {
  long keys = 0, most = 0;
  Sent sent;
  double renderSeconds = 0;
  void add(const Sent& s, double seconds) {
    ++keys;
    sent += s;
    most = std::max(most, s.bytes);
    renderSeconds += seconds;
  }
};

long changedCells(const kd::Frame* last, const kd::Frame& next) {
  if (!last || last->cells.size() != next.cells.size()) return long(next.cells.size());
  long n = 0;
  for (std::size_t i = 0; i < next.cells.size(); ++i) n += !(last->cells[i] == next.cells[i]);
  return n;
}

// Where the cursor of the current window stands.
struct Place {
  int top = 0, row = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

Place placeOf(kd::Filer& f) {
  kd::Window w(f.state().currentWindow);
  return {f.listingOf(w).top, f.state().win(w).cursorRow()};
}

std::string kindOf(const kd::Keystroke& k, const Place& before, const Place& after) {
  std::string key = k.scan == kd::scan::Down    ? "cursor down"
                    : k.scan == kd::scan::Up    ? "cursor up"
                    : k.scan == kd::scan::PgDn  ? "page down"
                    : k.scan == kd::scan::PgUp  ? "page up"
                    : k.scan == kd::scan::Space ? "mark files"
                    : k.scan == kd::scan::Home  ? "top/bottom"
                                                : "other key";
  int scrolled = std::abs(after.top - before.top);
  if (before == after) return key + ", nothing moved";
  if (k.scan == kd::scan::PgDn || k.scan == kd::scan::PgUp || k.scan == kd::scan::Home) return key;
  if (scrolled == 0) return key + ", within the page";
  if (scrolled == 1) return key + ", scrolls one line";
  return key + ", scrolls " + std::to_string(scrolled) + " lines";
}

// The terminal display without the terminal: what it would write, counted.
// Like it, it draws nothing while the DOS screen is shown, and everything
// after it.
class BenchDisplay : public kd::Display {
 public:
  void present(const kd::Video& video) override { (void)sent(video); }
  Sent sent(const kd::Video& video) {
    if (dosShown_) return {};
    kd::Frame next = kd::Frame::of(video);
    const kd::Frame* last = last_ ? &*last_ : nullptr;
    Sent s{long(kd::renderFrame(last, next, controls_).size()), changedCells(last, next)};
    last_ = std::move(next);
    return s;
  }
  void setDosScreenShown(bool shown) override {
    dosShown_ = shown;
    last_.reset();
  }
  void suspend() override {}
  void resume() override { last_.reset(); }

 private:
  kd::TerminalControls controls_;
  std::optional<kd::Frame> last_;
  bool dosShown_ = false;
};

// The scripted keyboard, presenting the screen where the terminal keyboard
// does: before a key is read and before an idle wait. The bytes of every
// present between two keys belong to the key read first.
class PresentingKeyboard : public kd::ScriptedKeyboard {
 public:
  void watch(kd::Filer* filer) {
    filer_ = filer;
    filer->machine.video.setDisplay(&display_);
  }
  void sleepWhenIdle(bool on) { sleepWhenIdle_ = on; }
  const std::map<std::string, Tally>& tallies() const { return tallies_; }
  const std::vector<long>& idleFrames() const { return idleFrames_; }

  kd::Keystroke readKey() override {
    present();
    if (current_) tallies_[kindOf(*current_, before_, placeOf(*filer_))].add(sent_, seconds_);
    sent_ = {};
    seconds_ = 0;
    current_.reset();
    kd::Keystroke k = ScriptedKeyboard::readKey();
    current_ = k;
    before_ = placeOf(*filer_);
    return k;
  }

  // With sleepWhenIdle the wait is real, so the clock's second goes by.
  bool waitIdle(int timeoutMs) override {
    Sent s = present();
    if (sleepWhenIdle_) {
      idleFrames_.push_back(s.bytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 1100)));
    }
    return ScriptedKeyboard::waitIdle(timeoutMs);
  }

 private:
  Sent present() {
    auto t0 = Clock::now();
    Sent s = display_.sent(filer_->machine.video);
    seconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
    sent_ += s;
    return s;
  }

  kd::Filer* filer_ = nullptr;
  BenchDisplay display_;
  std::optional<kd::Keystroke> current_;
  Place before_;
  Sent sent_;
  double seconds_ = 0;
  bool sleepWhenIdle_ = false;
  std::map<std::string, Tally> tallies_;
  std::vector<long> idleFrames_;
};

std::string shippedKdDef(bool clock) {
  std::ifstream in(KD_SHIPPED_KDDEF, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  auto at = text.find("\n819 +");
  if (at == std::string::npos) std::exit(1);
  if (!clock) text[at + 5] = '-';
  return text;
}

struct Tree {
  fs::path root;
  kd::HeadlessOptions options;
};

// "F00001.TXT" and on: neighbouring lines differ in a digit or two, the
// best case for a renderer that sends only changed cells.
std::string alikeName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05d.TXT", i);
  return name;
}

// Names, sizes and times as a working directory has them: neighbouring
// lines differ almost everywhere.
std::string variedName(int i) {
  static const char* const kWords[] = {"report", "notes", "budget", "photo",   "main",   "readme",
                                       "config", "draft", "letter", "invoice", "backup", "data",
                                       "todo",   "index", "script", "build",   "a",      "summary"};
  static const char* const kExts[] = {".txt", ".c",  ".h",  ".md", ".pdf", ".jpg",
                                      ".zip", ".sh", ".py", "",    ".doc", ".html"};
  unsigned h = unsigned(i) * 2654435761u;
  return std::string(kWords[h % 18]) + std::to_string(h % 977) + kExts[(h >> 8) % 12];
}

Tree makeTree(std::string (*nameOf)(int)) {
  std::string tmpl = (fs::temp_directory_path() / "kd-key-bytes-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::exit(1);
  Tree t{tmpl, {}};
  fs::create_directories(t.root / "c" / "d");
  fs::create_directories(t.root / "k");
  // 999 files and "..": 1,000 entries.
  auto now = fs::file_time_type::clock::now();
  for (int i = 1; i < kEntries; ++i) {
    fs::path p = t.root / "c" / "d" / nameOf(i);
    if (fs::exists(p)) p += std::to_string(i);
    std::ofstream(p) << std::string(std::size_t(i) * 7919 % 20000, 'x');
    fs::last_write_time(p, now - std::chrono::hours(i * 37 % 5000));
  }
  t.options.drives = {{'C', (t.root / "c").string()}, {'K', (t.root / "k").string()}};
  t.options.hostCwd = (t.root / "c" / "d").string();
  t.options.environment = {{"KDDEF", (t.root / "k").string()}};
  return t;
}

void writeKdDef(const Tree& t, bool clock) {
  std::ofstream(t.root / "k" / "KD.DEF", std::ios::binary) << shippedKdDef(clock);
}

// One run of the filer; the keyboard keeps the figures.
std::unique_ptr<kd::Machine> run(const Tree& t, const std::vector<std::optional<kd::Keystroke>>& keys,
                                 bool sleepWhenIdle) {
  auto machine = kd::makeHeadlessMachine(t.options);
  auto keyboard = std::make_unique<PresentingKeyboard>();
  for (const auto& k : keys) k ? keyboard->push(*k) : keyboard->pushNoKeyYet();
  keyboard->sleepWhenIdle(sleepWhenIdle);
  PresentingKeyboard* kb = keyboard.get();
  machine->keyboard = std::move(keyboard);
  kd::Filer f(*machine);
  kb->watch(&f);
  kd::RunFiler(f, {});
  return machine;
}

using Script = std::vector<std::optional<kd::Keystroke>>;

// Down to the end and Up back, so every key moves the cursor.
Script cursorMoves() {
  Script keys;
  for (int i = 0; int(keys.size()) < kKeys; ++i)
    keys.push_back(kd::key((i / (kEntries - 1)) % 2 ? kd::scan::Up : kd::scan::Down));
  return keys;
}

Script pageMoves() {
  Script keys;
  const int pages = kEntries / 25;
  for (int i = 0; int(keys.size()) < kKeys; ++i)
    keys.push_back(kd::key((i / pages) % 2 ? kd::scan::PgUp : kd::scan::PgDn));
  return keys;
}

// MARK FILES down the whole listing, TOP/BOTTOM back, and again.
Script marks() {
  Script keys;
  while (int(keys.size()) < kKeys) {
    for (int i = 0; i < kEntries - 1 && int(keys.size()) < kKeys; ++i)
      keys.push_back(kd::key(kd::scan::Space, ' '));
    keys.push_back(kd::key(kd::scan::Home));
  }
  return keys;
}

void printTallies(const PresentingKeyboard& kb) {
  for (const auto& [kind, t] : kb.tallies())
    std::printf("  %-33s %5ld keys %6.1f bytes/key (most %4ld) %6.1f cells changed, "
                "%5.1f us to render\n",
                kind.c_str(), t.keys, double(t.sent.bytes) / double(t.keys), t.most,
                double(t.sent.cells) / double(t.keys), t.renderSeconds * 1e6 / double(t.keys));
}

void measureKeys(const Tree& t, const char* what, const Script& keys) {
  auto machine = run(t, keys, false);
  std::printf("%s (%zu keys):\n", what, keys.size());
  printTallies(dynamic_cast<const PresentingKeyboard&>(*machine->keyboard));
}

// The filer left idle: it redraws the clock every second. The first idle
// present holds the start-up screen; every one after it one clock tick.
void measureClock(const Tree& t) {
  constexpr int kTicks = 3;
  Script idle(2 * (kTicks + 1), std::nullopt);
  auto machine = run(t, idle, true);
  const auto& frames = dynamic_cast<const PresentingKeyboard&>(*machine->keyboard).idleFrames();
  long sum = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) sum += frames[i];
  std::printf("clock on (819 +), idle: %zu ticks, %.1f bytes per tick (once a second)\n", frames.size() - 1,
              frames.size() > 1 ? double(sum) / double(frames.size() - 1) : 0.0);
}

void measureTree(const char* what, std::string (*nameOf)(int)) {
  Tree t = makeTree(nameOf);
  writeKdDef(t, false);
  std::printf("%s\n", what);
  measureKeys(t, "cursor up/down", cursorMoves());
  measureKeys(t, "page up/down", pageMoves());
  measureKeys(t, "mark files", marks());
  std::error_code ec;
  fs::remove_all(t.root, ec);
}

}  // namespace

int main() {
  std::printf("shipped KD.DEF with the clock off (819 -), 80 x 25, %d entries\n\n", kEntries);
  measureTree("names alike (F00001.TXT ...):", alikeName);
  measureTree("\nnames, sizes and times varied:", variedName);
  Tree t = makeTree(variedName);
  writeKdDef(t, true);
  measureClock(t);
  std::error_code ec;
  fs::remove_all(t.root, ec);
  return 0;
}
