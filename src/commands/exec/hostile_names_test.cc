// Names that would run something if a shell read them bare, in every macro
// position and every route: the command sees the name, nothing else runs.
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

const char* const kHostile[] = {
    "; touch PWNED",
    "$(touch PWNED)",
    "`touch PWNED`",
    "a'b\"c",
    "-rf",
    "new\nline",
    "x|touch PWNED&",
    "%",
    "%%",
    "%PATH%",
    "%HOME%",
    "%;touch PWNED;#",
};

class HostileNames : public ExecScenario {
 protected:
  void inHostileDirectory(const std::string& name) {
    forgetState();
    makeDir("c/H/" + name);
    makeFile("c/H/" + name + "/" + name, "x");
    startIn("c/H/" + name);
  }
  // What every name macro gives, joined by "|"; the file is marked first.
  // A name that starts with "-" comes as "./-name", so no program takes it
  // for options.
  static std::string asName(const std::string& name) { return name[0] == '-' ? "./" + name : name; }
  std::string expected(const std::string& name) {
    std::string dir = host("c/H/" + name), n = asName(name);
    return n + "|" + n + "|" + dir + "|" + dir + "/|" + n + "|" + n + "|" + n + "|" + n + "|" + dir + "|" +
           dir + "/|";
  }
  void markTheFile() {
    startAtCursor();
    mark({entryName(kWindow1, 2).c_str()});
  }
  bool pwned() {
    for (auto& e : std::filesystem::recursive_directory_iterator(host("")))
      if (e.path().filename().string().find("PWNED") != std::string::npos && !e.is_directory() &&
          e.path().parent_path().filename().string().find("PWNED") == std::string::npos)
        return true;
    return false;
  }
  // The companion's part: the handed-over line through the shell.
  void runHandedOver(const std::string& dir) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", handedOver().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  // Two lines, since ten of these paths would pass the length of a line;
  // the pre-expansion is off, as it would put all ten into one template.
  static constexpr const char* kNoPreExpansion = "814 -\r\n";
  static constexpr const char* kAllMacros =
      "printf '%%s|' $C $X $P $p $M > $D/out.txt#;printf '%%s|' $m $T $t $O $o >> $D/out.txt";
};

// Run inside the filer ("$*"), or handed over and run as the companion would.
TEST_F(HostileNames, EveryMacroInEitherRoute) {
  for (bool inFiler : {true, false}) {
    for (const char* name : kHostile) {
      SCOPED_TRACE(::testing::Message() << name << (inFiler ? " in the filer" : " handed over"));
      inHostileDirectory(name);
      configure(std::string(kAllMacros) + (inFiler ? "$*" : ""), kNoPreExpansion);
      run();
      markTheFile();
      EXPECT_EQ(runCommand(), inFiler ? exit_code::ScriptEnded : exit_code::Quit);
      if (!inFiler) runHandedOver(host("c/H/" + std::string(name)));
      EXPECT_EQ(hostFile("c/out.txt"), expected(name));
    }
  }
  EXPECT_FALSE(pwned());
}

TEST_F(HostileNames, PreExpandedTheyStayWhole) {
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    inHostileDirectory(name);
    configure("printf '%%s|' $C $p $M > $D/out.txt$*");
    run();
    markTheFile();
    runCommand();
    EXPECT_EQ(hostFile("c/out.txt"),
              asName(name) + "|" + host("c/H/" + std::string(name)) + "/|" + asName(name) + "|");
  }
  EXPECT_FALSE(pwned());
}

TEST_F(HostileNames, TheEditedLineToo) {
  for (const char* name : {"$(touch PWNED)", "; touch PWNED", "%PATH%", "%;touch PWNED;#", "%%"}) {
    SCOPED_TRACE(name);
    inHostileDirectory(name);
    configure("$?$*");
    run();
    type(letter('y'));
    typeLine("printf %s $C > $D/out.txt");
    run();
    EXPECT_EQ(hostFile("c/out.txt"), name);
  }
  EXPECT_FALSE(pwned());
}

// The name the pre-expansion showed in the line being edited is still the
// name after the edit, with a "%" typed before it.
TEST_F(HostileNames, ANameShownInTheEditedLineStaysAName) {
  for (const char* name : {"%PATH%", "%;touch PWNED;#", "$(touch PWNED)", "a;;b"}) {
    SCOPED_TRACE(name);
    inHostileDirectory(name);
    configure("printf $?$C > $D/out.txt$*");
    run();
    type(letter('y'));
    typeLine("%s ");
    run();
    EXPECT_EQ(hostFile("c/out.txt"), name);
  }
  EXPECT_FALSE(pwned());
}

// A "%" of the template, before, after or between the macros, never pairs
// with a "%" of a name: the variable expansion reads the template's own
// text only, with the pre-expansion on or off, in either route.
TEST_F(HostileNames, PercentOfTheTemplateNeverMeetsOneOfAName) {
  struct Case {
    const char* templ;
    std::string (*expected)(const std::string& name);
  };
  const Case cases[] = {
      {"printf %s $C > $D/out.txt", [](const std::string& n) { return n; }},
      {"printf %s/ $C > $D/out.txt", [](const std::string& n) { return n + "/"; }},
      {"printf %%s $C% > $D/out.txt", [](const std::string& n) { return n + "%"; }},
      {"printf %%s%%s $C%$X > $D/out.txt", [](const std::string& n) { return n + "%" + n; }},
      {"printf %%s%%s $C%PATH $M > $D/out.txt", [](const std::string& n) { return n + "%PATH" + n; }},
  };
  for (bool preExpand : {true, false}) {
    for (bool inFiler : {true, false}) {
      for (const Case& c : cases) {
        for (const char* name : {"%", "%%", "%PATH%", "%;touch PWNED;#", "%s%s%", "; touch PWNED"}) {
          SCOPED_TRACE(::testing::Message() << name << " in " << c.templ << (preExpand ? " pre-expanded" : "")
                                            << (inFiler ? " in the filer" : " handed over"));
          inHostileDirectory(name);
          std::filesystem::remove(host("c/out.txt"));
          configure(std::string(c.templ) + (inFiler ? "$*" : ""), preExpand ? "" : kNoPreExpansion);
          run();
          markTheFile();
          runCommand();
          if (!inFiler) runHandedOver(host("c/H/" + std::string(name)));
          EXPECT_EQ(hostFile("c/out.txt"), c.expected(name));
        }
      }
    }
  }
  EXPECT_FALSE(pwned());
}

// The byte 14h separates lines only where the template holds it: in a name
// it is the name's own byte, never the ";" of another file.
TEST_F(HostileNames, AByte14hInANameStaysItself) {
  forgetState();
  makeDir("c/H/s");
  makeFile("c/H/s/a\x14"
           "b",
           "x");
  makeFile("c/H/s/a;b", "x");
  startIn("c/H/s");
  for (bool preExpand : {true, false}) {
    SCOPED_TRACE(preExpand ? "pre-expanded" : "as written");
    configure("printf '[%%s]' $C > $D/out.txt$*", preExpand ? "" : kNoPreExpansion);
    run();
    startAtCursor();
    int k = 2;
    while (k <= listing(kWindow1).count && entryName(kWindow1, k) == "A;B") ++k;
    moveTo(entryName(kWindow1, k));
    runCommand();
    EXPECT_EQ(hostFile("c/out.txt"), "[a\x14"
                                     "b]");
  }
}

// A program gets a name that starts with "-" as a file, not as options.
TEST_F(HostileNames, ANameThatLooksLikeOptionsIsAFile) {
  inHostileDirectory("-rf");
  makeFile("c/H/-rf/keep");
  configure("rm $C$*");
  run();
  startAtCursor();
  moveTo("-RF");
  runCommand();
  EXPECT_FALSE(exists("c/H/-rf/-rf"));
  EXPECT_TRUE(exists("c/H/-rf/keep"));
}

// The directory chosen from the tree is the window's own, preselected.
TEST_F(HostileNames, TheTreeChoiceToo) {
  for (const char* name : {"$(touch PWNED)", "a'b\"c", "new\nline"}) {
    SCOPED_TRACE(name);
    inHostileDirectory(name);
    configure("printf %%s $R > $D/out.txt$*");
    run();
    type({letter('y'), key(scan::Enter, '\r'), key(scan::Enter, '\r')});
    run();
    EXPECT_EQ(hostFile("c/out.txt"), host("c/H/" + std::string(name)) + "/");
  }
  EXPECT_FALSE(pwned());
}

TEST_F(HostileNames, TheWorkFileAndTheMarkFileKeepThem) {
  for (const char* name : {"; touch PWNED", "$(touch PWNED)", "a'b\"c", "-rf", "tab\there"}) {
    SCOPED_TRACE(name);
    inHostileDirectory(name);
    makeFile("c/H/" + std::string(name) + "/other");
    configure("printf '%%s\\n' $C > $@ #; cat $F > $D/list.txt$*");
    run();
    startAtCursor();
    moveTo(entryName(kWindow1, indexOf(kWindow1, "OTHER") == 2 ? 3 : 2));
    runCommand();
    EXPECT_EQ(hostFile("c/list.txt"), std::string(name) + "\n");
    ASSERT_EQ(markedInListing(kWindow1).size(), 1u);
    EXPECT_NE(markedInListing(kWindow1)[0], "OTHER");
  }
  EXPECT_FALSE(pwned());
}

}  // namespace
}  // namespace kd::exec_test
