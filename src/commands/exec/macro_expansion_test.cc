// Templates, the context they meet and the lines they give: handed over
// as one line, or written into the batch file pass by pass.
#include "commands/exec/macro_expansion.h"

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

struct Case {
  const char* name;
  std::string templ;  // as KD.DEF holds it ("#;" is a ";")
  std::vector<const char*> marks;
  std::string settings;
  std::string handedOver;               // "" with batch: the batch call
  std::vector<std::string> batch = {};  // empty: no batch file
};

class Macros : public ExecScenario {
 protected:
  Macros() { setEnv("KD_TEST_VALUE", "v1"); }
  std::string q(const std::string& s) { return "'" + s + "'"; }
  std::vector<Case> cases() {
    std::string w = host("c/W"), b = host("d/B"), t = host("tmp");
    return {
        {"names and paths", "copy $C $o", {}, "", "copy 'FOO.TXT' " + q(b + "/")},
        {"this window", "x $P $p $c", {}, "", "x " + q(w) + " " + q(w + "/") + " 'FOO.TXT'"},
        {"other window", "x $O", {}, "", "x " + q(b)},
        {"drive root", "x $D $d", {}, "", "x " + q(host("c")) + " " + q(host("c"))},
        {"base name", "cc $C -o $X.o $x", {}, "", "cc 'FOO.TXT' -o 'FOO'.o 'FOO'"},
        {"unknown pair dropped", "echo $Q", {}, "", "echo"},
        {"dollar and percent", "a$$b 50%% x", {}, "", "a$b 50% x"},
        {"environment", "x %KD_TEST_VALUE% %kd_test_value%", {}, "", "x v1 v1"},
        {"unset variable", "x %KD_NOT_SET_ANYWHERE%y", {}, "", "x y"},
        {"percent without end", "x 100% done", {}, "", "x 100% done"},
        {"dollar at the end", "x $", {}, "", "x"},
        {"window digit", "x $W$w", {}, "", "x 11"},
        {"work file", "x $@", {}, "", "x " + q(t + "/!zorva!.$$$")},
        {"mark file", "x $f", {}, "", "x " + q(t + "/markfile.lst")},
        {"marked, nothing marked", "t $M", {}, "", "t 'FOO.TXT'"},
        {"trailing blanks go", "x   ", {}, "", "x"},
        {"two lines", "echo a#;echo b", {}, "", "", {"echo a", "echo b"}},
        {"double separator", "x#;#;y", {}, "", "", {"x;y"}},
        {"header", "echo a#;echo b", {}, "902 set -u\r\n", "", {"set -u", "echo a", "echo b"}},
        {"one pass a mark",
         "type $M",
         {"C", "A", "B"},
         "805 +\r\n",
         "",
         {"type 'C'", "type 'A'", "type 'B'"}},
        {"groups of two", "t $T", {"A", "B", "C"}, "805 +\r\n711 2\r\n", "", {"t 'A' 'B'", "t 'C'"}},
        {"group bases", "t $t", {"A", "FOO.TXT"}, "805 +\r\n", "", {"t 'A' 'FOO'"}},
        {"header and trailer",
         "echo go#;]cp $M x#;[echo end",
         {"A", "B"},
         "805 +\r\n",
         "",
         {"echo go", "cp 'A' x", "cp 'B' x", "echo end"}},
        // A pass per mark all the same, and the one that takes the last
        // mark is the last pass: the trailer's "$M" is never reached.
        {"marks only in the trailer", "echo a#;[x $M", {"A", "B"}, "805 +\r\n", "", {"echo a", "echo a"}},
    };
  }
  void check(const Case& c) {
    configure(c.templ, c.settings);
    start();
    mark(c.marks);
    EXPECT_EQ(runCommand(), exit_code::Quit);
    EXPECT_TRUE(handedOverAtAll());
    if (c.batch.empty()) {
      EXPECT_EQ(handedOver(), c.handedOver);
      EXPECT_FALSE(exists("tmp/!zorva!.bat"));
    } else {
      EXPECT_EQ(handedOver(), batchCall());
      EXPECT_EQ(batchLines(), c.batch);
    }
  }
};

TEST_F(Macros, TemplatesGiveTheirLines) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    forgetState();
    check(c);
  }
}

// The pre-expansion protects what it puts in, so the pass gives the same.
TEST_F(Macros, TheSameWithoutPreExpansion) {
  for (Case c : cases()) {
    SCOPED_TRACE(c.name);
    forgetState();
    c.settings += "814 -\r\n";
    check(c);
  }
}

}  // namespace
}  // namespace kd::exec_test
