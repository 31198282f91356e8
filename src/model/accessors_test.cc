/*
 * Runs the filer, then checks what the accessors read from its state block and listings. The tests
 * call run() before they touch that state, so values they write directly are not overwritten by
 * start-up. The last two cover path conversion with the long-name interface off and on.
 */
#include "model/accessors.h"

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

using Accessors = Scenario;

TEST_F(Accessors, WindowsAndTheEntryUnderTheCursor) {
  makeFiles("c/D", 20);
  startIn("c/D");
  type(key(scan::Right));
  run();
  EXPECT_EQ(CurrentWindow(filer().state()), kWindow2);
  EXPECT_EQ(OtherWindow(filer().state()), kWindow1);
  listing(kWindow2).top = 3;
  state().win(kWindow2).setCursorRow(2);
  // Top 3 plus cursor row 2 gives entry 5.
  EXPECT_EQ(CurrentEntryIndex(filer().state(), filer().listings()), 5);
  EXPECT_EQ(Top(filer().state(), filer().listings()), 3);
  EXPECT_EQ(CursorRow(filer().state()), 2);
  // The twenty files made above and one further entry.
  EXPECT_EQ(Count(filer().state(), filer().listings()), 21);
  EXPECT_EQ(CurrentPath(filer().state()).str(), "C:\\D\\");
  state().win(kWindow2).mask = "*.TXT";
  ResetMask(filer().state(), filer().listings());
  EXPECT_EQ(state().win(kWindow2).mask.str(), "*.*");
}

// 7 names neither window; reading it as window 1 also fixes the other one as window 2.
TEST_F(Accessors, ACurrentWindowByteOutOfRangeReadsAsWindowOne) {
  run();
  state().currentWindow = 7;
  EXPECT_EQ(CurrentWindow(filer().state()), kWindow1);
  EXPECT_EQ(OtherWindow(filer().state()), kWindow2);
}

TEST_F(Accessors, LongPathFormWithoutTheInterfaceIsThePathItself) {
  run();
  filer().startup.longNames = false;
  EXPECT_EQ(LongPathForm(filer().machine.dos, filer().startup.longNames, "C:\\PROGRA~1\\"), "C:\\PROGRA~1\\");
}

TEST_F(Accessors, LongPathFormGivesTheHostNames) {
  makeDir("c/Program Files");
  startIn("c/Program Files");
  run();
  // Without the interface the path comes back unchanged, so the comparison below would mean
  // nothing.
  ASSERT_TRUE(filer().startup.longNames);
  EXPECT_NE(path(kWindow1), "C:\\Program Files\\");  // the window holds the 8.3 alias
  EXPECT_EQ(LongPathForm(filer().machine.dos, filer().startup.longNames, path(kWindow1)),
            "C:\\Program Files\\");
}

}  // namespace
}  // namespace kd::scenario
