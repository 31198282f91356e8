// Faults injected while the file commands run: a full disk, denied
// permissions, files that vanish, Esc at the questions and Ctrl+Alt in a
// long operation. Every test checks that nothing was lost or half-written.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

constexpr uid_t kNobody = 65534;

// Resource limits and given-up user rights cannot be taken back within a process, so such tests
// run the filer in a forked child. The file tree is shared through the disk, while the child's
// screen and result come back through a text file and the exit code.
class Faults : public FilesScenario {
 protected:
  // Runs the filer on the keys typed so far in a child process set up by
  // prepare; the screen comes back in screen_. False when the child failed.
  template <class Prepare>
  bool againInChild(Prepare prepare) {
    // Empties the output buffer first, as the child would inherit pending text and could print it
    // a second time.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      // The exit code tells what happened: 0 for a full run, 2 when prepare refused, 3 when
      // something threw. The parent turns a death by signal into -1.
      int code = 3;
      try {
        if (prepare()) {
          again();
          // The stream is a temporary, closed at the end of this statement, so the text is on disk
          // before _exit, which would not flush it.
          std::ofstream(host("screen.txt")) << screenText();
          code = 0;
        } else {
          code = 2;
        }
      } catch (...) {}
      // Leaves at once, without the rest of the test or exit handlers, which belong to the parent.
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    screen_ = read("screen.txt");
    std::filesystem::remove(host("screen.txt"));
    childCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return childCode_ == 0;
  }
  // Files may grow to limit bytes; a larger write fails as on a full disk.
  static bool DiskOf(rlim_t limit) {
    // By default this signal ends the process; once ignored, the write that passes the limit
    // returns an error the filer can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
  }
  // As root the tree goes to another user, but for the entries kept for
  // root, and the child becomes that user: permissions then really deny.
  bool Unprivileged(std::vector<std::string> rootOwned = {}) {
    // An ordinary user is already bound by permissions but cannot give files away, so this works
    // only when no entry has to belong to root.
    if (geteuid() != 0) return rootOwned.empty();
    namespace fs = std::filesystem;
    lchown(host("").c_str(), kNobody, kNobody);
    // lchown changes a link itself rather than its target, which may lie outside the tree. The
    // entries meant for root are set afterwards, since this loop hands over all of them.
    for (auto& e : fs::recursive_directory_iterator(host(""))) lchown(e.path().c_str(), kNobody, kNobody);
    for (const std::string& rel : rootOwned) lchown(host(rel).c_str(), 0, 0);
    // The order matters: once the user id is given up, the process may no longer change its
    // groups.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
  }
  bool shows(std::string_view text) { return screen_.find(text) != std::string::npos; }
  bool noWorkFiles(std::string_view rel) {
    for (auto& [name, content] : snapshot(rel))
      if (name.find("zorva") != std::string::npos || name.find("ZORVA") != std::string::npos) return false;
    return true;
  }
  static std::string Pattern(std::size_t bytes) {
    std::string s(bytes, '\0');
    // The letters step by 7, so a, h, o and so on, and shift by one more at each 4096 bytes.
    // Neighbouring blocks therefore differ, and a repeated or swapped one would alter the content.
    for (std::size_t i = 0; i < bytes; ++i) s[i] = char('a' + (i * 7 + i / 4096) % 26);
    return s;
  }

  std::string screen_;
  int childCode_ = 0;
};

TEST_F(Faults, AFullDiskLeavesTheOldDestinationAndTriesTheNextFile) {
  option(0);
  makeFile("c/SRC/BIG.BIN", Pattern(1 << 20));
  makeFile("c/SRC/SMALL.TXT", "small");
  makeFile("c/DST/BIG.BIN", "the old big file");
  auto source = snapshot("c/SRC");
  open();
  typeMark("BIG.BIN");
  typeMark("SMALL.TXT");
  typeKey('c');
  // The limit of 256 KiB applies to each file: the 1 MiB file fails partway while the small one
  // fits, so the run shows both the failure and the continuation.
  ASSERT_TRUE(againInChild([] { return DiskOf(256 << 10); })) << childCode_;
  EXPECT_TRUE(shows("Cannot write to disk")) << screen_;
  // The old content survives because new data goes to a work file first and takes the name when
  // complete.
  EXPECT_EQ(read("c/DST/BIG.BIN"), "the old big file");
  EXPECT_EQ(read("c/DST/SMALL.TXT"), "small");
  EXPECT_EQ(snapshot("c/SRC"), source);
  EXPECT_TRUE(noWorkFiles("c"));
}

// A file-size limit makes a write fail as a full disk does: the filer is
// not killed by the signal, the partial file is gone, the next file goes.
TEST_F(Faults, AFileSizeLimitFailsTheWriteInsteadOfEndingTheFiler) {
  makeFile("c/SRC/BIG.BIN", Pattern(1 << 20));
  makeFile("c/SRC/SMALL.TXT", "small");
  open();
  typeMark("BIG.BIN");
  typeMark("SMALL.TXT");
  typeKey('c');
  ASSERT_TRUE(againInChild([] {
    signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
    rlimit r{256 << 10, 256 << 10};
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
  })) << childCode_;
  EXPECT_TRUE(shows("Cannot write to disk")) << screen_;
  EXPECT_FALSE(exists("c/DST/BIG.BIN"));
  EXPECT_EQ(read("c/DST/SMALL.TXT"), "small");
  EXPECT_TRUE(noWorkFiles("c"));
}

// A work file left by a filer that was killed is recognised as its own
// by its mark and removed by the next copy into that directory; a user's
// file of that name is never touched.
TEST_F(Faults, AStaleWorkFileIsRemovedAndAUsersFileOfThatNameKept) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/DST/!zorva!.bin", "left by a killed filer");
  timespec mark[2] = {{time_t(gone), 777'777'777}, {0, UTIME_OMIT}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("c/DST/!zorva!.bin").c_str(), mark, 0), 0);
  makeFile("c/MINE/!zorva!.bin", "the user's own");
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "a");
  EXPECT_FALSE(exists("c/DST/!zorva!.bin"));
  open("C:\\SRC", "C:\\MINE");
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/MINE/A.TXT"), "a");
  EXPECT_EQ(read("c/MINE/!zorva!.bin"), "the user's own");
}

TEST_F(Faults, AMoveOntoAFullDiskKeepsItsSource) {
  makeDir("other");
  // A second drive forces the move to copy the data and then delete the source; within one drive a
  // rename could do without writing it.
  mapDrive('D', "other");
  makeFile("c/SRC/BIG.BIN", Pattern(1 << 20));
  auto source = snapshot("c/SRC");
  open("C:\\SRC", "D:\\");
  typeMoveTo("BIG.BIN");
  typeKey('m');
  ASSERT_TRUE(againInChild([] { return DiskOf(256 << 10); })) << childCode_;
  EXPECT_TRUE(shows("Cannot write to disk")) << screen_;
  EXPECT_EQ(snapshot("c/SRC"), source);
  EXPECT_FALSE(exists("other/BIG.BIN"));
  EXPECT_TRUE(noWorkFiles("other"));
}

TEST_F(Faults, ADeniedDestinationDirectoryWritesNothing) {
  makeFile("c/SRC/A.TXT", "a");
  makeDir("c/DST/LOCKED");
  chmod(host("c/DST/LOCKED").c_str(), 0555);
  auto source = snapshot("c/SRC");
  open("C:\\SRC", "C:\\DST\\LOCKED");
  typeMoveTo("A.TXT");
  typeKey('c');
  // Root may write to a directory of mode 0555, so the denial is real only after the child has
  // changed user.
  ASSERT_TRUE(againInChild([this] { return Unprivileged(); })) << childCode_;
  EXPECT_TRUE(shows("Cannot write to disk")) << screen_;
  EXPECT_TRUE(std::filesystem::is_empty(host("c/DST/LOCKED")));
  EXPECT_EQ(snapshot("c/SRC"), source);
}

TEST_F(Faults, AFileAndADirectoryThatMayNotGoStayWithTheirAttributes) {
  if (geteuid() != 0)
    GTEST_SKIP() << "a real denial needs files of another user: run as root to hand them over";
  makeFile("c/SRC/THEIRS/F.TXT", "theirs");
  makeFile("c/SRC/MINE.TXT", "mine");
  auto before = snapshot("c/SRC");
  open();
  typeMark("MINE.TXT");
  typeMark("THEIRS");
  typeKey('d');
  ASSERT_TRUE(againInChild([this] {
    return Unprivileged({"c/SRC/THEIRS", "c/SRC/THEIRS/F.TXT"});
  })) << childCode_;
  EXPECT_FALSE(exists("c/SRC/MINE.TXT"));
  EXPECT_EQ(read("c/SRC/THEIRS/F.TXT"), "theirs");
  EXPECT_TRUE(shows("can't delete C:\\SRC\\THEIRS\\F.TXT: Permission denied")) << screen_;
  EXPECT_TRUE(shows("can't delete C:\\SRC\\THEIRS: Directory not empty")) << screen_;
  EXPECT_TRUE(shows("finished.... 2 entries were not removed.")) << screen_;
  struct stat st {};
  stat(host("c/SRC/THEIRS").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A file system mounted read-only: each entry that stays says so.
TEST_F(Faults, ARemovalOnAReadOnlyFileSystemSaysWhy) {
  makeDir("c/SRC/RO");
  std::string mountPoint = host("c/SRC/RO");
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no file system can be mounted here (" << std::strerror(errno) << ")";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  makeFile("c/SRC/RO/F.TXT", "kept");
  ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  open();
  typeMark("RO");
  typeKey('d');
  again();
  EXPECT_EQ(read("c/SRC/RO/F.TXT"), "kept");
  EXPECT_TRUE(screenHas("can't delete C:\\SRC\\RO\\F.TXT: Read-only file system")) << screenText();
  EXPECT_TRUE(screenHas("finished.... 2 entries were not removed.")) << screenText();
}

TEST_F(Faults, ASourceThatVanishesIsReportedAndTheRestGoesOn) {
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/B.TXT", "b");
  makeFile("c/SRC/C.TXT", "c");
  open();
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeMark("C.TXT");
  typeKey('c');
  // B.TXT is gone at the latest when ForEachMarked polls before its first entry, while the
  // snapshot still lists it as marked. Later calls find nothing to remove, which is no error.
  shiftPollHook = [this] {
    std::filesystem::remove(host("c/SRC/B.TXT"));
    return std::uint8_t(0);
  };
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "a");
  EXPECT_EQ(read("c/DST/C.TXT"), "c");
  EXPECT_FALSE(exists("c/DST/B.TXT"));
  EXPECT_TRUE(screenHas("Source file or directory doesn't exist.")) << screenText();
}

// A directory that may not be read is no empty directory: it is named,
// and the end of the command counts what could not be done.
class Unreadable : public Faults {
 protected:
  // named: the line naming the directory is still in sight at the end.
  void run(char key, std::string_view end, bool named = true) {
    makeFile("c/SRC/TREE/SHUT/B.TXT", "b");
    chmod(host("c/SRC/TREE/SHUT").c_str(), 0300);  // searched and written, never read
    open();
    typeMark("TREE");
    typeKey(key);
    ASSERT_TRUE(againInChild([this] { return Unprivileged(); })) << childCode_;
    chmod(host("c/SRC/TREE/SHUT").c_str(), 0755);
    EXPECT_TRUE(!named || shows("C:\\SRC\\TREE\\SHUT cannot be read.")) << screen_;
    EXPECT_TRUE(shows(end)) << screen_;
    EXPECT_EQ(read("c/SRC/TREE/SHUT/B.TXT"), "b");
  }
};

TEST_F(Unreadable, InACopy) { run('c', "finished.... 1 entry was not copied."); }
TEST_F(Unreadable, InAMove) { run('m', "finished.... 1 entry was not moved."); }
// SHUT's contents, SHUT itself and TREE above it; their two "can't delete"
// lines come after the one naming SHUT.
TEST_F(Unreadable, InARemoval) { run('d', "finished.... 3 entries were not removed.", false); }

TEST_F(Faults, ADestinationRemovedDuringATreeCopyLeavesNothingHalfWritten) {
  makeFile("c/SRC/TREE/A.TXT", "a");
  makeFile("c/SRC/TREE/SUB/B.TXT", "b");
  makeFile("c/SRC/TREE/Z.TXT", "z");
  auto source = snapshot("c/SRC");
  open();
  typeMoveTo("TREE");
  typeKey('c');
  // The removal happens once, at the first poll after A.TXT has arrived; without this flag a
  // directory made anew could be removed again and again.
  bool removed = false;
  shiftPollHook = [&] {
    if (!removed && exists("c/DST/TREE/A.TXT")) {
      std::filesystem::remove_all(host("c/DST/TREE"));
      removed = true;
    }
    return std::uint8_t(0);
  };
  again();
  EXPECT_TRUE(removed);
  EXPECT_TRUE(screenHas("finished...."));
  EXPECT_EQ(snapshot("c/SRC"), source);
  EXPECT_TRUE(noWorkFiles("c"));
}

TEST_F(Faults, CtrlAltStopsALongCopyAfterABlockAndLeavesNoPartialFile) {
  makeFile("c/SRC/BIG.BIN", Pattern(16 << 20));
  makeFile("c/SRC/NEXT.TXT", "next");
  open();
  typeMark("BIG.BIN");
  typeMark("NEXT.TXT");
  typeKey('c');
  bool held = false;
  shiftPollHook = [&] {
    for (const struct stat& st : filesOpenIn("c/DST"))
      if (st.st_size > 0) held = true;  // a block is written
    return std::uint8_t(held ? shift::Ctrl | shift::Alt : 0);
  };
  again();
  EXPECT_TRUE(held);
  EXPECT_TRUE(std::filesystem::is_empty(host("c/DST")));
  EXPECT_TRUE(screenHas("finished...."));
  EXPECT_TRUE(markedInListing(kWindow1).empty());
}

TEST_F(Faults, CtrlAltStopsARemovalAtTheNextEntry) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  makeFile("c/SRC/C.TXT");
  open();
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeMark("C.TXT");
  typeKey('d');
  // The keys count as held from the moment A.TXT is gone, so the first removal completes and the
  // stop falls before the next entry.
  shiftPollHook = [this] { return std::uint8_t(exists("c/SRC/A.TXT") ? 0 : shift::Ctrl | shift::Alt); };
  again();
  EXPECT_FALSE(exists("c/SRC/A.TXT"));
  EXPECT_TRUE(exists("c/SRC/B.TXT"));
  EXPECT_TRUE(exists("c/SRC/C.TXT"));
}

TEST_F(Faults, EscAtTheFirstQuestionStopsTheWholeCopy) {
  option(2);
  for (const char* n : {"A.TXT", "B.TXT"}) {
    makeFile(std::string("c/SRC/") + n, "new");
    makeFile(std::string("c/DST/") + n, "old");
  }
  // C.TXT has no counterpart and would be copied without a question, so its absence shows that Esc
  // ended the command and not just one file.
  makeFile("c/SRC/C.TXT", "c");
  open();
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeMark("C.TXT");
  typeKey('c');
  typeEsc();
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "old");
  EXPECT_EQ(read("c/DST/B.TXT"), "old");
  EXPECT_FALSE(exists("c/DST/C.TXT"));
  EXPECT_TRUE(screenHas("finished...."));
}

TEST_F(Faults, EscAtAReadOnlyQuestionOfAMoveKeepsEverySource) {
  makeDir("other");
  // Across drives the source is deleted after copying, so an Esc must come out with both sources
  // still in place, Z.TXT included, which needs no question.
  mapDrive('D', "other");
  makeFile("c/SRC/TREE/A.TXT", "a");
  chmod(host("c/SRC/TREE/A.TXT").c_str(), 0444);
  makeFile("c/SRC/Z.TXT", "z");
  open("C:\\SRC", "D:\\");
  typeMark("TREE");
  typeMark("Z.TXT");
  typeKey('m');
  typeEsc();
  again();
  EXPECT_EQ(read("c/SRC/TREE/A.TXT"), "a");
  EXPECT_EQ(read("c/SRC/Z.TXT"), "z");
  EXPECT_TRUE(noWorkFiles("other"));
}

}  // namespace
}  // namespace kd::files_test
