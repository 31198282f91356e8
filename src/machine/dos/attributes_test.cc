/*
 * Checks how DOS attributes map onto host files, in both directions. The tests put files in a host
 * tree, boot the machine, then change or read attributes through DOS calls and listings, looking
 * at the host's mode bits and extended attribute where the mapping itself matters. One test hands
 * blobs straight to the parser and needs no machine. Tests that depend on user extended attributes
 * skip where the host refuses them.
 */
#include <cctype>
#include <sys/xattr.h>

#include "machine/dos/dos_fixture.h"
#include "machine/dos/dos_impl.h"

namespace kd::testing_dos {
namespace {

class AttributesTest : public DosTest {
 protected:
  std::uint8_t attrsOf(const std::string& path) {
    // Starts from a value no test expects, so a failed call cannot pass for a file without
    // attributes.
    std::uint8_t a = 0xFF;
    EXPECT_EQ(dos->getAttributes(path, a), DosError::Ok) << path;
    return a;
  }
  // Tries a real setxattr, as support depends on the file system under the tree. The probe file is
  // removed again because later listings of *.* compare the exact set of names.
  bool hostHasXattrs() {
    tree.file("probe");
    bool yes = setxattr(tree.path("probe").c_str(), "user.kdprobe", "1", 1, 0) == 0;
    ::unlink(tree.path("probe").c_str());
    return yes;
  }
};

TEST_F(AttributesTest, DefaultsWithoutAStoredValue) {
  tree.file("plain");
  tree.file(".dotted");
  tree.dir("dir");
  boot();
  EXPECT_EQ(attrsOf("PLAIN"), attr::Archive);
  EXPECT_EQ(attrsOf("DIR"), attr::Directory);
  // The alias is taken from a listing, and the mask includes the hidden bit because the leading
  // dot makes this file hidden.
  EXPECT_EQ(attrsOf(record(".dotted", 0x37).name.str()), attr::Archive | attr::Hidden);
}

TEST_F(AttributesTest, ReadOnlyIsTheOwnersWriteBit) {
  tree.file("f");
  boot();
  // Archive is passed along because it is already the default: the stored bits then do not differ,
  // only chmod runs, and the test works without extended attributes.
  ASSERT_EQ(dos->setAttributes("F", attr::ReadOnly | attr::Archive), DosError::Ok);
  struct stat st {};
  ASSERT_EQ(stat(tree.path("f").c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_IWUSR);
  EXPECT_EQ(attrsOf("F"), attr::ReadOnly | attr::Archive);
  ASSERT_EQ(dos->setAttributes("F", attr::Archive), DosError::Ok);
  ASSERT_EQ(stat(tree.path("f").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(AttributesTest, HiddenSystemArchiveInSambasAttribute) {
  if (!hostHasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  tree.file("f");
  boot();
  ASSERT_EQ(dos->setAttributes("F", attr::Hidden | attr::System), DosError::Ok);
  EXPECT_EQ(attrsOf("F"), attr::Hidden | attr::System);
  char buffer[128];
  ssize_t n = getxattr(tree.path("f").c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
  // The text "0x6" and its zero take 4 bytes, so a longer value shows that the binary record
  // follows.
  ASSERT_GT(n, 5);
  EXPECT_EQ(std::string(buffer), "0x6");  // the hex text Samba starts with
  EXPECT_EQ(nameSet("*.*", 0), std::set<std::string>{});
  EXPECT_EQ(nameSet("*.*", attr::Hidden | attr::System), std::set<std::string>{"F"});
}

// A listing looks at a file's attribute names before it reads ours: other
// attributes beside it, or a list longer than the listing reads at once,
// change nothing.
TEST_F(AttributesTest, ListingsFindOursAmongOtherAttributes) {
  if (!hostHasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  struct Case {
    std::string file;
    int others;
    bool ours;
    std::uint8_t attrs;
  };
  // Each long name takes 38 or 39 bytes with its zero, so 40 of them need 1550 bytes and overflow
  // the 512-byte list buffer; the value call then decides.
  const std::vector<Case> cases = {{"none", 0, false, attr::Archive},    {"others", 2, false, attr::Archive},
                                   {"ours", 0, true, attr::Hidden},      {"both", 2, true, attr::Hidden},
                                   {"manyours", 40, true, attr::Hidden}, {"many", 40, false, attr::Archive}};
  // Hidden without archive differs from the default, so a stored value that was missed would show
  // up as archive.
  std::string blob = dos_detail::buildDosAttrib(attr::Hidden);
  for (const Case& c : cases) {
    tree.file(c.file);
    std::string path = tree.path(c.file);
    for (int i = 0; i < c.others; ++i) {
      std::string name = "user.other-attribute-of-some-length-" + std::to_string(i);
      ASSERT_EQ(setxattr(path.c_str(), name.c_str(), "v", 1, 0), 0) << name;
    }
    if (c.ours) {
      ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", blob.data(), blob.size(), 0), 0);
    }
  }
  boot();
  for (const Case& c : cases) {
    std::string upper = c.file;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // Uses the listing's record, since getAttributes reads the value by path without looking at
    // the names.
    EXPECT_EQ(record(upper, 0x37).attr, c.attrs) << c.file;
  }
}

TEST_F(AttributesTest, ReadsWhatSambaWrote) {
  struct Case {
    std::string blob;
    std::uint8_t attrs;
  };
  // Version 4 sits at offset 6, after the text, its zero and one pad byte. The info aligns to
  // offset 12, where 0x11 has the valid-attribute bit 0x1 set, so the attributes come from offset
  // 16.
  std::string v4("0x22\0\0\4\0\4\0\0\0\x11\0\0\0\x22\0\0\0", 20);
  v4 += std::string(16, '\0');
  for (const auto& c : std::vector<Case>{{"0x2", 0x02},
                                         {std::string("0x20\0", 5), 0x20},
                                         {v4, 0x22},
                                         {dos_detail::buildDosAttrib(0x27), 0x27}}) {
    std::uint8_t a = 0;
    ASSERT_TRUE(dos_detail::parseDosAttrib(c.blob, a));
    EXPECT_EQ(a, c.attrs);
  }
  std::uint8_t a;
  EXPECT_FALSE(dos_detail::parseDosAttrib("junk", a));
}

// Without extended attributes only the default bits exist: asking for
// others is refused, read-only still works.
TEST_F(AttributesTest, WithoutExtendedAttributesChangesAreRefused) {
  tree.file("f");
  xattrs = false;
  boot();
  EXPECT_EQ(dos->setAttributes("F", attr::Hidden | attr::Archive), DosError::AccessDenied);
  EXPECT_EQ(attrsOf("F"), attr::Archive);
  EXPECT_EQ(dos->setAttributes("F", attr::Archive | attr::ReadOnly), DosError::Ok);
  EXPECT_EQ(attrsOf("F"), attr::Archive | attr::ReadOnly);
}

// Read-only asked for with a bit that cannot be stored: the refusal is
// reported, and the read-only bit, a mode bit, is set all the same.
TEST_F(AttributesTest, ReadOnlyIsSetWhenTheStoredBitsAreRefused) {
  tree.file("f");
  xattrs = false;
  boot();
  // storeAttributes changes the mode before it compares the stored bits, so the chmod is already
  // done when hidden is refused.
  EXPECT_EQ(dos->setAttributes("F", attr::Hidden | attr::ReadOnly), DosError::AccessDenied);
  EXPECT_EQ(attrsOf("F") & attr::ReadOnly, attr::ReadOnly);
}

TEST_F(AttributesTest, NoVolumeBitAndNoDirectoryBitOnFiles) {
  tree.file("f");
  boot();
  EXPECT_EQ(dos->setAttributes("F", attr::Volume), DosError::AccessDenied);
  EXPECT_EQ(dos->setAttributes("F", attr::Directory), DosError::AccessDenied);
}

}  // namespace
}  // namespace kd::testing_dos

namespace kd::testing_dos {
namespace {

class ArchiveBitTest : public DosTest {};

TEST_F(ArchiveBitTest, AWriteSetsTheArchiveBitAgain) {
  tree.file("f", "x");
  boot();
  // Clearing archive needs a stored zero, as a plain file without a record reads as archive.
  // markArchived also changes only a record that exists.
  if (!ok(dos->setAttributes("F", 0))) GTEST_SKIP() << "no user extended attributes here";
  std::uint8_t a = 0xFF;
  ASSERT_EQ(dos->getAttributes("F", a), DosError::Ok);
  EXPECT_EQ(a, 0);
  std::uint16_t h = 0;
  ASSERT_EQ(dos->open("F", open_mode::Write, h), DosError::Ok);
  std::size_t n = 0;
  ASSERT_EQ(dos->write(h, "y", 1, n), DosError::Ok);
  dos->close(h);
  ASSERT_EQ(dos->getAttributes("F", a), DosError::Ok);
  EXPECT_EQ(a, attr::Archive);
}

}  // namespace
}  // namespace kd::testing_dos
