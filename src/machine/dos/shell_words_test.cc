/*
 * Checks that host names survive quoting by having real shells print them back and comparing the
 * bytes. The fixture makes a scratch tree, a test boots a DOS on it, and quoted words go through
 * the interpreter into a file that is read back. A test must call boot() before it uses dos or the
 * helpers built on it. The Fish and Csh forms are only compared as text, with no such shell run.
 * The remaining tests cover files written for host programs and the mapping of names back to DOS.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "machine/dos/dos_fixture.h"
#include "machine/dos/shell_dialect.h"

namespace kd::testing_dos {
namespace {

using dos_detail::ShellFamily;

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves the file exists.
std::string hostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names that would run something, split or vanish if a shell read them bare.
const char* const kHostileNames[] = {
    "; touch PWNED", "$(touch PWNED)",   "`touch PWNED`", "a'b\"c",    "-rf",
    "new\nline",     "sp ace & | > <",   "back\\slash",   "tab\there", "'",
    "caf\xc3\xa9",   "\xe2\x82\xac uro", "raw\xff byte",  "trail\n",
};

class ShellWords : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // With no COMSPEC here, interpreterPath falls through to SHELL, and "sh" selects the Bourne
    // quoting.
    environment = {{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}};
  }
  // What a shell makes of the word: printf writes it back byte for byte.
  std::string echoed(const std::string& word) {
    int code = -1;
    // The format adds no newline, so one that ends a name still shows. A word split at a blank
    // would come back without it, as printf repeats the format for each argument. The output path
    // is unquoted, so the tree's path must hold no blanks or shell characters.
    EXPECT_EQ(dos->runInterpreter("/c printf '%s' " + word + " > " + tree.path("echoed"), code),
              DosError::Ok);
    return hostFile(tree.path("echoed"));
  }
  std::string dosPathOf(const std::string& rel) {
    DosText out;
    EXPECT_EQ(dos->hostToDos(tree.path(rel), out), DosError::Ok) << rel;
    return out;
  }
};

TEST_F(ShellWords, EveryHostileNameReachesTheShellAsOneWord) {
  tree.dir("d");
  for (const char* name : kHostileNames) tree.file(std::string("d/") + name, "x");
  // One single-byte and one double-byte page: é exists in 437 but not in 932, so the same name can
  // take different ways through quoteWord.
  for (int page : {437, 932}) {
    boot(page);
    for (const char* name : kHostileNames) {
      for (bool ascii : {false, true}) {
        SCOPED_TRACE(::testing::Message() << page << " " << ascii << " [" << name << "]");
        DosText word;
        ASSERT_EQ(dos->shellWord(dosPathOf(std::string("d/") + name), Dos::WordForm::Name, word, ascii),
                  DosError::Ok);
        if (ascii) {
          // With asciiOnly, é (C3 A9) must leave as the text \303\251.
          for (unsigned char c : word) EXPECT_LT(c, 0x80);
        }
        // Command substitution drops trailing newlines, yet "trail\n" survives: only bytes from
        // 80h up are put in the printf escapes, and a newline stays inside the quotes.
        EXPECT_EQ(echoed(word), name[0] == '-' ? std::string("./") + name : std::string(name));
        ASSERT_EQ(dos->shellWord(dosPathOf(std::string("d/") + name), Dos::WordForm::Path, word, ascii),
                  DosError::Ok);
        EXPECT_EQ(echoed(word), tree.path(std::string("d/") + name));
      }
    }
  }
  // The shell would create this file if it ran one of the touch names as a command.
  EXPECT_FALSE(tree.exists("PWNED"));
  EXPECT_FALSE(tree.exists("d/PWNED"));
}

// Random bytes, quoted for a Bourne shell and read back by dash and bash.
TEST_F(ShellWords, RandomBytesComeBackWhole) {
  dos_detail::CodePage cp(437);
  std::srand(9);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    std::string n(std::size_t(1 + std::rand() % 16), ' ');
    // Values run from 1 to 255. Zero is left out because a shell argument cannot hold it, which
    // frees it to separate the names in the output. Slashes may occur, as these names never become
    // files.
    for (char& c : n) c = char(1 + std::rand() % 255);
    names.push_back(n);
  }
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    if (access(shell, X_OK) != 0) continue;
    for (bool ascii : {false, true}) {
      SCOPED_TRACE(::testing::Message() << shell << " " << ascii);
      // printf reuses its format until the arguments run out, so one call writes all the names,
      // each ended by a NUL.
      std::string script = "printf '%s\\0'";
      for (const std::string& n : names) {
        std::string host;
        // quoteWord returns DOS text, so it is converted back to host bytes before a host shell
        // reads it.
        ASSERT_TRUE(cp.toHost(dos_detail::quoteWord(ShellFamily::Bourne, n, cp, ascii), host));
        script += " " + host;
      }
      script += " > '" + tree.path("out") + "'\n";
      tree.file("script", script);
      ASSERT_EQ(std::system((std::string(shell) + " '" + tree.path("script") + "'").c_str()), 0);
      std::string out = hostFile(tree.path("out")), all;
      for (const std::string& n : names) all += n + '\0';
      EXPECT_EQ(out, all);
    }
  }
}

TEST_F(ShellWords, ReadableCharactersStayReadable) {
  tree.file("caf\xc3\xa9 au lait.txt");
  boot(437);
  DosText word;
  ASSERT_EQ(dos->shellWord(dosPathOf("caf\xc3\xa9 au lait.txt"), Dos::WordForm::Name, word), DosError::Ok);
  // The two host bytes of é become one DOS byte, and the quoted run goes on around it.
  EXPECT_EQ(word, "'caf\x82 au lait.txt'");  // é in code page 437
}

TEST_F(ShellWords, DirectoriesAndRoots) {
  tree.dir("my dir");
  boot();
  DosText word;
  ASSERT_EQ(dos->shellWord("C:\\", Dos::WordForm::Path, word), DosError::Ok);
  EXPECT_EQ(echoed(word), tree.root());
  // The trailing "\." still names the directory itself, and withSlash then adds a single slash.
  ASSERT_EQ(dos->shellWord(dosPathOf("my dir") + "\\.", Dos::WordForm::DirectoryWithSlash, word),
            DosError::Ok);
  EXPECT_EQ(echoed(word), tree.path("my dir") + "/");
}

TEST_F(ShellWords, TheOtherShellsQuoteTheirOwnWay) {
  dos_detail::CodePage cp(437);
  using dos_detail::quoteWord;
  // A Bourne single-quoted run has no escapes, so it is closed, \' is written bare, and a new run
  // opens.
  EXPECT_EQ(quoteWord(ShellFamily::Bourne, "a'b", cp, false), "'a'\\''b'");
  EXPECT_EQ(quoteWord(ShellFamily::Bourne, "", cp, false), "''");
  // FFh is 3*64 + 7*8 + 7, hence \377.
  EXPECT_EQ(quoteWord(ShellFamily::Bourne, "x\xff", cp, false), "'x'\"$(printf '\\377')\"");
  EXPECT_EQ(quoteWord(ShellFamily::Fish, "a'b\\c", cp, false), "'a\\'b\\\\c'");
  EXPECT_EQ(quoteWord(ShellFamily::Fish, "x\xff", cp, false), "'x'\\Xff");
  // Both ! and the newline need a backslash in csh even between quotes.
  EXPECT_EQ(quoteWord(ShellFamily::Csh, "a!b\nc", cp, false), "'a\\!b\\\nc'");
  EXPECT_EQ(dos_detail::shellFamily("/usr/bin/fish"), ShellFamily::Fish);
  EXPECT_EQ(dos_detail::shellFamily("/bin/tcsh"), ShellFamily::Csh);
  EXPECT_EQ(dos_detail::shellFamily("/bin/bash"), ShellFamily::Bourne);
}

TEST_F(ShellWords, AScriptRunsInsideTheShellSoItsDirectoryCounts) {
  tree.dir("there");
  boot();
  ASSERT_EQ(dos->writeHostLines("C:\\RUN.SH", {"cd there", "echo ran > ran.txt"}, true), DosError::Ok);
  DosText call;
  ASSERT_EQ(dos->scriptCall("C:\\RUN.SH", call), DosError::Ok);
  int code = -1;
  ASSERT_EQ(dos->runInterpreter("/c " + call, code), DosError::Ok);
  // The file lands in "there" only if the cd ran first and held for the next line.
  EXPECT_EQ(hostFile(tree.path("there/ran.txt")), "ran\n");
  DosText cwd;
  dos->currentDirectory(0, cwd);
  // This holds only because the script is sourced; a child process would leave the shell's own
  // directory unchanged.
  EXPECT_EQ(cwd, "THERE");
}

TEST_F(ShellWords, HostLinesAreLfEndedHostTextOwnerOnly) {
  boot(437);
  ASSERT_EQ(dos->writeHostLines("C:\\LIST.TXT", {"caf\x82", "b"}, false), DosError::Ok);
  EXPECT_EQ(hostFile(tree.path("LIST.TXT")), "caf\xc3\xa9\nb\n");
  struct stat st {};
  ASSERT_EQ(stat(tree.path("LIST.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The mode given to open counts only when the file is created, so widening it here shows that
  // fchmod sets it again.
  chmod(tree.path("LIST.TXT").c_str(), 0666);
  ASSERT_EQ(dos->writeHostLines("C:\\LIST.TXT", {"x"}, true), DosError::Ok);  // replaces, mode set again
  ASSERT_EQ(stat(tree.path("LIST.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The old text was 8 bytes and the new is 2, so without the truncation a tail would remain.
  EXPECT_EQ(hostFile(tree.path("LIST.TXT")), "x\n");
}

TEST_F(ShellWords, BaseNamesAndHostNameLists) {
  tree.file("report.final.txt");
  tree.file(".profile");
  tree.file("caf\xc3\xa9 au lait.txt");
  boot();
  DosText word;
  ASSERT_EQ(dos->shellWord(dosPathOf("report.final.txt"), Dos::WordForm::Base, word), DosError::Ok);
  EXPECT_EQ(echoed(word), "report.final");
  // The only dot is at position 0, which starts no extension, so the whole name stays.
  ASSERT_EQ(dos->shellWord(dosPathOf(".profile"), Dos::WordForm::Base, word), DosError::Ok);
  EXPECT_EQ(echoed(word), ".profile");
  ASSERT_EQ(
      dos->writeHostNames("C:\\LIST.TXT", {dosPathOf("caf\xc3\xa9 au lait.txt"), dosPathOf(".profile")}),
      DosError::Ok);
  EXPECT_EQ(hostFile(tree.path("LIST.TXT")), "caf\xc3\xa9 au lait.txt\n.profile\n");
}

TEST_F(ShellWords, ALinkInPlaceOfTheFileIsNeverFollowed) {
  tree.file("victim", "keep");
  ASSERT_EQ(symlink(tree.path("victim").c_str(), tree.path("LIST.TXT").c_str()), 0);
  boot();
  // O_NOFOLLOW makes the open fail on the link, before anything is truncated.
  EXPECT_NE(dos->writeHostLines("C:\\LIST.TXT", {"x"}, false), DosError::Ok);
  EXPECT_EQ(hostFile(tree.path("victim")), "keep");
}

TEST_F(ShellWords, NamesWrittenByHostProgramsComeBackAsListed) {
  tree.dir("d");
  tree.file("d/a long name.txt");
  tree.file("d/FOO.C");
  boot();
  DosText alias = dos->listedName("C:\\D\\", "a long name.txt");
  // Blanks rule out an 8.3 name, so makeAlias builds one, with "~" as its seventh character.
  EXPECT_NE(alias.find('~'), std::string::npos);
  EXPECT_EQ(dos->listedName("C:\\D\\", tree.path("d/a long name.txt")), alias);
  EXPECT_EQ(dos->listedName("C:\\D\\", "foo.c"), "FOO.C");  // a DOS name, any case
  // There is no slash to cut at, so the fallback cuts after the last backslash or colon.
  EXPECT_EQ(dos->listedName("C:\\D\\", "C:\\D\\FOO.C"), "FOO.C");
  EXPECT_EQ(dos->listedName("C:\\D\\", "../d/FOO.C"), "FOO.C");
}

}  // namespace
}  // namespace kd::testing_dos
