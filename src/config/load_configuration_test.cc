// LoadConfiguration on the headless machine: finding KD.DEF through KDDEF
// and the places searched without it, the 32768-byte limit, a file written
// in UTF-8 and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string>

#include "config/kddef_places.h"
#include "config/kddef_reader.h"
#include "machine/headless/headless.h"
#include "model/filer.h"

namespace kd {
namespace {

class LoadConfigurationTest : public ::testing::Test {
 protected:
  LoadConfigurationTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kd-config-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so root_ can be set only after this
    // call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "c" / "conf");
    options.drives = {{'C', host("c")}};
    options.hostCwd = host("c");
  }
  ~LoadConfigurationTest() override {
    // The filer was built on the machine and goes first. Both are gone before their directory is
    // deleted.
    filer_.reset();
    machine_.reset();
    std::filesystem::remove_all(root_);
  }

  std::string host(const std::string& rel) const { return (root_ / rel).string(); }
  void write(const std::string& rel, std::string_view text) {
    std::ofstream(host(rel), std::ios::binary) << text;
  }
  // Replaces the whole environment, so a test that needs a second variable must set
  // options.environment itself.
  void setKdDef(const std::string& value) { options.environment = {{"KDDEF", value}}; }

  // 0 when the file loaded, else the exit code it ended with.
  int load() {
    filer_.reset();
    machine_ = makeHeadlessMachine(options);
    filer_ = std::make_unique<Filer>(*machine_);
    detail.clear();
    try {
      LoadConfiguration((*filer_).configurationLoad());
    } catch (const FilerExit& e) {
      detail = e.detail;
      return e.code;
    }
    return 0;
  }
  Filer& filer() { return *filer_; }

  HeadlessOptions options;
  std::string detail;  // what the last failed load said after its message

 private:
  std::filesystem::path root_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Filer> filer_;
};

TEST_F(LoadConfigurationTest, KdDefNamesADirectoryAsAHostPath) {
  write("c/conf/KD.DEF", "019 C\n");
  setKdDef(host("c/conf"));
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'C');
  EXPECT_EQ(ConfigurationPath(filer().configurationLoad()), "C:\\CONF\\kd.def");
}

TEST_F(LoadConfigurationTest, KdDefNamesAFile) {
  write("c/conf/mine.def", "020 D\r\n");
  setKdDef(host("c/conf/mine.def"));
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(20).first.key, 'D');
}

TEST_F(LoadConfigurationTest, KdDefAsADosPath) {
  write("c/conf/KD.DEF", "021 M\n");
  setKdDef("c:\\conf");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(21).first.key, 'M');
}

// Covers a directory without the file and a directory that does not exist; both end in the same
// code.
TEST_F(LoadConfigurationTest, MissingFileEndsWithCode3) {
  setKdDef(host("c/conf"));
  EXPECT_EQ(load(), 3);
  setKdDef(host("c/nowhere"));
  EXPECT_EQ(load(), 3);
}

TEST_F(LoadConfigurationTest, WrongRecordEndsWithCode2) {
  write("c/conf/KD.DEF", "019 C\nthis line is not a record\n");
  setKdDef(host("c/conf"));
  EXPECT_EQ(load(), 2);
}

TEST_F(LoadConfigurationTest, OnlyTheFirst32768BytesAreRead) {
  // The limit falls inside "700 12345": "700 12" is what remains of it,
  // and the switch record after it is never read.
  std::string text = "819 +\n";
  // The loop stops short of 32762 bytes, so the count of blanks appended next cannot go below
  // zero. Those blanks are skipped as the start of a line, and the six characters "700 12" then
  // fill the buffer exactly.
  std::string line = "; padding padding padding padding padding padding padding\n";
  while (text.size() + line.size() < kMaxConfigBytes - 6) text += line;
  text.append(kMaxConfigBytes - 6 - text.size(), ' ');
  text += "700 12345\n819 -\n";
  write("c/conf/KD.DEF", text);
  setKdDef(host("c/conf"));
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().settings.number(0), 12);
  EXPECT_TRUE(filer().settings.on(sw::Clock));
}

TEST_F(LoadConfigurationTest, LineEndsOnDiskDoNotMatter) {
  setKdDef(host("c/conf"));
  write("c/conf/KD.DEF", "105 [F05] \"list\" ls -l\n601 C:\\CONF\n812 -\n");
  ASSERT_EQ(load(), 0);
  // Copied by value, because the next load() destroys the filer that owns it.
  ExternalCommand lf = filer().tables.externalCommand(5);
  std::string start = filer().tables.startDirectory(kWindow1).path.str();
  write("c/conf/KD.DEF", "105 [F05] \"list\" ls -l\r\n601 C:\\CONF\r\n812 -\r\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.externalCommand(5).command, lf.command);
  EXPECT_EQ(filer().tables.externalCommand(5).title, lf.title);
  EXPECT_EQ(filer().tables.startDirectory(kWindow1).path.view(), start);
  EXPECT_EQ(start, "C:\\CONF\\");
  EXPECT_FALSE(filer().settings.on(sw::CommandMessage));
}

// The variable holds a host path, so it has to be converted to DOS form after it is looked up.
TEST_F(LoadConfigurationTest, StartDirectoryFromAHostVariable) {
  write("c/conf/KD.DEF", "602 %WORK%\n");
  options.environment = {{"KDDEF", host("c/conf")}, {"WORK", host("c/conf")}};
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.startDirectory(kWindow2).path.view(), "C:\\CONF\\");
}

// The places in their order, from the variables as the environment has
// them and the program's directory.
TEST(KdDefPlaces, OrderOfTheSearch) {
  struct Case {
    const char *xdg, *home, *program;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"",
       "/home/ann",
       "/usr/bin",
       {"/home/ann/.config/kd/KD.DEF", "/usr/bin/KD.DEF", "/usr/share/kd/KD.DEF"}},
      {"/etc/xdg-ann",
       "/home/ann",
       "/opt/kd/bin",
       {"/etc/xdg-ann/kd/KD.DEF", "/opt/kd/bin/KD.DEF", "/opt/kd/share/kd/KD.DEF"}},
      {"/cfg/",
       "",
       "/usr/local/bin",
       {"/cfg/kd/KD.DEF", "/usr/local/bin/KD.DEF", "/usr/local/share/kd/KD.DEF"}},
      // A relative XDG_CONFIG_HOME is not used; without HOME there is no
      // place of the user's.
      {"relative",
       "/root",
       "/src/kd/build-run",
       {"/root/.config/kd/KD.DEF", "/src/kd/build-run/KD.DEF", "/src/kd/share/kd/KD.DEF"}},
      {"", "", "/bin", {"/bin/KD.DEF", "/share/kd/KD.DEF"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KdDefPlacesFor(c.xdg, c.home, c.program).files, c.files) << c.xdg << c.home;
}

TEST(KdDefPlaces, HintNamesThePlacesAndTheCopyToStartFrom) {
  KdDefPlaces places = KdDefPlacesFor("", "/home/ann b", "/usr/bin");
  EXPECT_EQ(KdDefNotFoundHint(places, "looked in ", "; start: "),
            "looked in /home/ann b/.config/kd/KD.DEF, /usr/bin/KD.DEF, /usr/share/kd/KD.DEF; start: "
            "mkdir -p '/home/ann b/.config/kd' && cp /usr/share/kd/KD.DEF '/home/ann b/.config/kd'/");
  EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
}

// Each place is taken when the ones before it hold no KD.DEF: the user's,
// then the one beside the program, then the installation's.
TEST_F(LoadConfigurationTest, WithoutKdDefTheUsersBesideTheProgramThenTheShippedOne) {
  std::filesystem::create_directories(host("c/home/.config/kd"));
  std::filesystem::create_directories(host("c/xdg/kd"));
  std::filesystem::create_directories(host("c/p/bin"));
  std::filesystem::create_directories(host("c/p/share/kd"));
  options.programHostPath = host("c/p/bin/kd");
  options.environment = {{"HOME", host("c/home")}};
  EXPECT_EQ(load(), 3);
  write("c/p/share/kd/KD.DEF", "019 A\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'A');
  write("c/p/bin/KD.DEF", "019 B\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'B');
  write("c/home/.config/kd/KD.DEF", "019 C\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'C');
  std::string path = ConfigurationPath(filer().configurationLoad());  // .config has a short alias
  EXPECT_TRUE(path.starts_with("C:\\HOME\\") && path.ends_with("\\KD\\KD.DEF")) << path;
  // XDG_CONFIG_HOME, when set, is the user's place instead of ~/.config.
  options.environment.push_back({"XDG_CONFIG_HOME", host("c/xdg")});
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'B');
  write("c/xdg/kd/KD.DEF", "019 D\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(filer().tables.command(19).first.key, 'D');
  // KDDEF, when set, is the only place.
  options.environment.push_back({"KDDEF", host("c/nowhere")});
  EXPECT_EQ(load(), 3);
}

TEST_F(LoadConfigurationTest, NotFoundSaysWhereItLookedAndHowToStart) {
  std::filesystem::create_directories(host("c/p/bin"));
  options.programHostPath = host("c/p/bin/kd");
  options.environment = {{"HOME", host("c/home")}};
  ASSERT_EQ(load(), 3);
  EXPECT_EQ(detail, "KD.DEF was looked for in " + host("c/home/.config/kd/KD.DEF") + ", " +
                        host("c/p/bin/KD.DEF") + ", " + host("c/p/share/kd/KD.DEF") +
                        "; to start from the shipped one: mkdir -p " + host("c/home/.config/kd") + " && cp " +
                        host("c/p/share/kd/KD.DEF") + " " + host("c/home/.config/kd") + "/");
  setKdDef(host("c/conf"));
  ASSERT_EQ(load(), 3);
  EXPECT_EQ(detail, "KD.DEF was looked for in KDDEF=" + host("c/conf"));
}

// The file has 20001 bytes and the machine only 8192, so the buffer cannot be allocated. The text
// is one long comment, which rules out a wrong record as the cause.
TEST_F(LoadConfigurationTest, NoMemoryForTheBufferEndsWithCode5) {
  write("c/conf/KD.DEF", std::string(20000, ';') + "\n");
  setKdDef(host("c/conf"));
  options.memoryKiB = 8;
  EXPECT_EQ(load(), 5);
}

// A file in UTF-8, as Linux editors write it, is read in the code page of
// the build; a file of code-page bytes (not valid UTF-8) as it is.
struct Encoded {
  const char* name;
  int codePage;
  std::string file;
  std::string title;  // of directory row 1
  std::string path;
};

class KdDefEncodings : public LoadConfigurationTest, public ::testing::WithParamInterface<Encoded> {};

TEST_P(KdDefEncodings, GiveTheCodePagesText) {
  std::filesystem::create_directories(host("c/conf/\u8868\u793A"));  // a folder named in kanji
  options.codePage = GetParam().codePage;
  write("c/conf/KD.DEF", GetParam().file);
  setKdDef(host("c/conf"));
  ASSERT_EQ(load(), 0) << detail;
  const DirectoryShortcut& row = filer().tables.directoryShortcut(1);
  EXPECT_EQ(row.title.str().substr(0, GetParam().title.size()), GetParam().title);
  EXPECT_EQ(row.path.str(), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, KdDefEncodings,
    ::testing::Values(Encoded{"Utf8On437", 437,
                              "; Gr\u00FC\u00DFe\n301 G C:\\CONF\\ Gr\u00FC\u00DFe \u2550\n",
                              "Gr\x81\xE1"
                              "e \xCD",
                              "C:\\CONF\\"},
                      Encoded{"CodePageBytesOn437", 437,
                              "301 G C:\\CONF\\ Gr\x81\xE1"
                              "e\r\n",
                              "Gr\x81\xE1"
                              "e",
                              "C:\\CONF\\"},
                      Encoded{"Utf8With\x42yteOrderMark", 437,
                              "\xEF\xBB\xBF"
                              "301 G C:\\CONF\\ caf\u00E9\n",
                              "caf\x82", "C:\\CONF\\"},
                      Encoded{"Utf8On932", 932, "301 H C:\\CONF\\\u8868\u793A\\ \u65E5\u672C\u8A9E\n",
                              "\x93\xFA\x96\x7B\x8C\xEA", "C:\\CONF\\\x95\x5C\x8E\xA6\\"},
                      Encoded{"ShiftJisOn932", 932, "301 H C:\\CONF\\\x95\x5C\x8E\xA6\\ \x93\xFA\x96\x7B\r\n",
                              "\x93\xFA\x96\x7B", "C:\\CONF\\\x95\x5C\x8E\xA6\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character the code page cannot hold (a kanji in kd, a note that code
// page 437 has only as the control code 0Dh): the start ends with the line.
TEST_F(LoadConfigurationTest, AUtf8CharacterTheCodePageLacksNamesItsLine) {
  setKdDef(host("c/conf"));
  write("c/conf/KD.DEF", "019 C\n; \u00FCber\r\n301 T C:\\ \u8868\u793A\n");
  EXPECT_EQ(load(), 2);
  EXPECT_EQ(detail.substr(0, detail.find('\r')), "Line 3 of KD.DEF: 301 T C:\\ ??");
  EXPECT_NE(detail.find("a character shown as ? in that line has no place in the code page"),
            std::string::npos);
  write("c/conf/KD.DEF", "301 T C:\\ \u266A\n");
  EXPECT_EQ(load(), 2);
  EXPECT_EQ(detail.substr(0, detail.find('\r')), "Line 1 of KD.DEF: 301 T C:\\ ?");
}

// The size limit cuts the file inside a character: the part read is still
// taken as UTF-8, without the broken character.
TEST_F(LoadConfigurationTest, AUtf8FileCutByTheLimitInsideACharacter) {
  std::string text = "301 G C:\\ Gr\u00FC\u00DFe\n";
  std::string line = "; padding padding padding padding padding padding padding\n";
  while (text.size() + line.size() < kMaxConfigBytes - 1) text += line;
  text.append(kMaxConfigBytes - 1 - text.size(), ';');
  text += "\u00FC\n";  // its second byte is the first past the limit
  write("c/conf/KD.DEF", text);
  setKdDef(host("c/conf"));
  ASSERT_EQ(load(), 0) << detail;
  EXPECT_EQ(filer().tables.directoryShortcut(1).title.str(), "Gr\x81\xE1"
                                                             "e");
}

}  // namespace
}  // namespace kd
