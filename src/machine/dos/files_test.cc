/*
 * Checks the DOS file calls against entries on the host: a test puts what it needs into tree,
 * calls boot() before its first use of dos, then compares error codes and what the host holds
 * afterwards. DOS paths match host names in either case while tree.exists wants the exact one, so
 * the pair shows which name an entry really has.
 */
#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class FilesTest : public DosTest {};

TEST_F(FilesTest, CreateWriteReadSeekClose) {
  boot();
  std::uint16_t h = 0;
  ASSERT_EQ(dos->create("C:\\NEW.TXT", 0, h), DosError::Ok);
  std::size_t n = 0;
  ASSERT_EQ(dos->write(h, "hello world", 11, n), DosError::Ok);
  EXPECT_EQ(n, 11u);
  std::int64_t at = 0;
  // Offset 6 passes over "hello ", so the 16-byte read below meets the end of the file and gives 5
  // bytes with Ok, not an error.
  ASSERT_EQ(dos->seek(h, 6, SeekFrom::Start, at), DosError::Ok);
  char buffer[16] = {};
  ASSERT_EQ(dos->read(h, buffer, sizeof buffer, n), DosError::Ok);
  EXPECT_EQ(std::string(buffer, n), "world");
  ASSERT_EQ(dos->seek(h, 0, SeekFrom::End, at), DosError::Ok);
  EXPECT_EQ(at, 11);
  EXPECT_EQ(dos->close(h), DosError::Ok);
  EXPECT_EQ(dos->close(h), DosError::InvalidHandle);
  EXPECT_TRUE(tree.exists("NEW.TXT"));
  EXPECT_EQ(readAll("new.txt"), "hello world");
}

TEST_F(FilesTest, CreateTruncatesAndOpenChecksAccess) {
  tree.file("old.txt", "old contents");
  boot();
  std::uint16_t h = 0;
  ASSERT_EQ(dos->create("OLD.TXT", 0, h), DosError::Ok);  // the host name is kept
  dos->close(h);
  EXPECT_EQ(readAll("OLD.TXT"), "");
  // Still old.txt on the host: the create emptied the entry that was there and made no second one
  // beside it.
  EXPECT_FALSE(tree.exists("OLD.TXT"));
  EXPECT_EQ(dos->open("MISSING.TXT", open_mode::Read, h), DosError::FileNotFound);
  EXPECT_EQ(dos->open("NODIR\\X.TXT", open_mode::Read, h), DosError::PathNotFound);
  EXPECT_EQ(dos->create("BAD*.TXT", 0, h), DosError::PathNotFound);
  // Set only now, since the attribute blocks the write open, the create and the remove that
  // follow.
  ASSERT_EQ(dos->setAttributes("OLD.TXT", attr::ReadOnly), DosError::Ok);
  EXPECT_EQ(dos->open("OLD.TXT", open_mode::Write, h), DosError::AccessDenied);
  EXPECT_EQ(dos->create("OLD.TXT", 0, h), DosError::AccessDenied);
  EXPECT_EQ(dos->remove("OLD.TXT"), DosError::AccessDenied);
}

TEST_F(FilesTest, SpecialFilesNeverOpen) {
  // Opening a pipe for reading on the host can block until a writer comes, so the refusal also
  // keeps the caller from hanging.
  ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0644), 0);
  tree.dir("sub");
  boot();
  std::uint16_t h = 0;
  EXPECT_EQ(dos->open("PIPE", open_mode::Read, h), DosError::AccessDenied);
  EXPECT_EQ(dos->open("SUB", open_mode::Read, h), DosError::AccessDenied);
  EXPECT_EQ(record("PIPE").attr & attr::System, attr::System);
}

TEST_F(FilesTest, MakeAndRemoveDirectories) {
  boot();
  ASSERT_EQ(dos->makeDir("C:\\NEWDIR"), DosError::Ok);
  EXPECT_TRUE(tree.exists("NEWDIR"));
  EXPECT_EQ(dos->makeDir("newdir"), DosError::AccessDenied);
  EXPECT_EQ(dos->makeDir("a long name"), DosError::PathNotFound);
  tree.file("NEWDIR/inside");
  EXPECT_EQ(dos->removeDir("NEWDIR"), DosError::AccessDenied);  // not empty
  ASSERT_EQ(dos->remove("NEWDIR\\INSIDE"), DosError::Ok);
  // An empty directory still can't go while it is the current one, hence the step back to the root
  // before the last removeDir.
  ASSERT_EQ(dos->changeDir("NEWDIR"), DosError::Ok);
  EXPECT_EQ(dos->removeDir("C:\\NEWDIR"), DosError::CurrentDirectory);
  ASSERT_EQ(dos->changeDir("\\"), DosError::Ok);
  EXPECT_EQ(dos->removeDir("C:\\NEWDIR"), DosError::Ok);
  EXPECT_FALSE(tree.exists("NEWDIR"));
  EXPECT_EQ(dos->remove("NEWDIR"), DosError::FileNotFound);
}

TEST_F(FilesTest, RemoveTakesALinkNotItsTarget) {
  tree.dir("target");
  tree.file("target/keep");
  ASSERT_EQ(symlink("target", tree.path("link").c_str()), 0);
  boot();
  FindRecord r = record("LINK");
  EXPECT_TRUE(r.link);
  EXPECT_EQ(r.attr & attr::Directory, attr::Directory);
  // The link carries the Directory attribute, yet remove takes it, as the entry itself goes and
  // nothing beneath the target is touched.
  ASSERT_EQ(dos->remove("LINK"), DosError::Ok);
  EXPECT_FALSE(tree.exists("link"));
  EXPECT_TRUE(tree.exists("target/keep"));
}

TEST_F(FilesTest, RenameNeverReplaces) {
  tree.file("a.txt", "a");
  tree.file("b.txt", "b");
  tree.dir("sub");
  boot();
  EXPECT_EQ(dos->rename("A.TXT", "B.TXT"), DosError::AccessDenied);
  // The new entry gets its name as typed, C.TXT, inside the host's lower-case sub.
  ASSERT_EQ(dos->rename("A.TXT", "SUB\\C.TXT"), DosError::Ok);
  EXPECT_TRUE(tree.exists("sub/C.TXT"));
  EXPECT_EQ(readAll("B.TXT"), "b");
  EXPECT_EQ(dos->rename("B.TXT", "D:\\B.TXT"), DosError::InvalidDrive);
}

TEST_F(FilesTest, FileTimesArePackedDosTimes) {
  tree.file("f.txt");
  boot();
  std::uint16_t h = 0;
  ASSERT_EQ(dos->open("F.TXT", open_mode::ReadWrite, h), DosError::Ok);
  // Date in the high word, time in the low: year from 1980 at bit 9, month at bit 5, then day;
  // hour at bit 11, minute at bit 5, then seconds halved. This is 2001-02-03 04:05:06, an even
  // second, so nothing is lost in halving.
  std::uint32_t t = (std::uint32_t((2001 - 1980) << 9 | 2 << 5 | 3) << 16) | (4u << 11 | 5u << 5 | 3u);
  ASSERT_EQ(dos->setFileTime(h, t), DosError::Ok);
  dos->close(h);
  EXPECT_EQ(record("F.TXT").time, t);
}

TEST_F(FilesTest, TimesOutsideDosAreClamped) {
  tree.file("old");
  tree.file("new");
  // The first element is the access time, left alone; the second is the modification time.
  timespec old[2] = {{0, UTIME_OMIT}, {100, 0}};                     // 1970
  timespec late[2] = {{0, UTIME_OMIT}, {time_t(4'500'000'000), 0}};  // 2112
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("old").c_str(), old, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("new").c_str(), late, 0), 0);
  boot();
  // The earliest date that fits, 1980-01-01 at midnight: year 0, month 1 at bit 21, day 1 at bit
  // 16.
  EXPECT_EQ(record("OLD").time, (1u << 21 | 1u << 16));
  // The year sits in the top seven bits, so 127 is its ceiling, 2107.
  EXPECT_EQ(record("NEW").time >> 25, 127u);
}

TEST_F(FilesTest, DiskFiguresAre64Bit) {
  boot();
  DiskFreeInfo info;
  ASSERT_EQ(dos->diskFree(0, info), DosError::Ok);
  EXPECT_GT(info.totalClusters, 0u);
  EXPECT_LE(info.freeClusters, info.totalClusters);
  // Widened before the multiplication, so the product can't wrap in a narrower type.
  EXPECT_GE(std::uint64_t(info.sectorsPerCluster) * info.bytesPerSector, 512u);
  EXPECT_EQ(dos->diskFree(9, info), DosError::InvalidDrive);
}

}  // namespace
}  // namespace kd::testing_dos
