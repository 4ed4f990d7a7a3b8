/*
 * Tests classListForDump, which filters a recorded class list before a dump. It drops classes
 * whose source is a file other than the executable, classes whose superclass was dropped, and
 * lambda proxies of dropped classes, then reports the number of classes dropped through its last
 * argument.
 */
#include "cache/class_list.h"

#include <gtest/gtest.h>

namespace qov {
namespace {

constexpr char kExecutable[] = "/opt/app/app";

// A recording of the runtime's classes, the application's (from the
// executable, by the runtime's own loader: no source) and classes of
// loaders of the program's own.
constexpr char kRecorded[] =
    "# NOTE: Do not modify this file.\n"
    "java/lang/Object id: 0\n"
    "java/lang/Runnable id: 1\n"
    "app/Main id: 2\n"
    "gone/Base id: 3 super: 0 source: /tmp/jruby-42/core.jar\n"
    "gone/Derived id: 4 super: 3 source: /opt/app/app\n"
    "gone/Task id: 5 super: 0 interfaces: 1 source: file:/tmp/jruby-42/core.jar\n"
    "kept/Plugin id: 6 super: 0 interfaces: 1 source: /opt/app/app\n"
    "kept/Url id: 7 super: 0 source: file:///opt/app/app\n"
    "@lambda-proxy gone/Task run ()Ljava/lang/Runnable; ()V REF_invokeStatic gone/Task lambda$0 ()V ()V\n"
    "@lambda-proxy app/Main run ()Ljava/lang/Runnable; ()V REF_invokeStatic app/Main lambda$0 ()V ()V\n"
    "@lambda-form-invoker [LF_RESOLVE] java.lang.invoke.DirectMethodHandle$Holder invokeStatic L_L\n";

TEST(ClassList, LeavesOutWhatComesFromOtherFilesAndWhatRestsOnIt) {
  size_t dropped = 0;
  EXPECT_EQ(classListForDump(kRecorded, kExecutable, dropped),
            "# NOTE: Do not modify this file.\n"
            "java/lang/Object id: 0\n"
            "java/lang/Runnable id: 1\n"
            "app/Main id: 2\n"
            "kept/Plugin id: 6 super: 0 interfaces: 1 source: /opt/app/app\n"
            "kept/Url id: 7 super: 0 source: file:///opt/app/app\n"
            "@lambda-proxy app/Main run ()Ljava/lang/Runnable; ()V REF_invokeStatic app/Main lambda$0 ()V ()V\n"
            "@lambda-form-invoker [LF_RESOLVE] java.lang.invoke.DirectMethodHandle$Holder invokeStatic L_L\n");
  // Only class lines count: the proxy line of gone/Task goes as well but is not counted.
  EXPECT_EQ(dropped, 3u);  // gone/Base, gone/Derived (its superclass went), gone/Task
}

TEST(ClassList, ListsWithNothingToLeaveOutStayAsTheyAre) {
  // These inputs have nothing to drop: an empty list, a last line without a newline, unknown
  // lines, and a source that is the executable. Each comes back byte for byte.
  const char* lists[] = {"", "java/lang/Object id: 0\n", "java/lang/Object id: 0", "odd line\n\n@unknown x\n",
                         "a/B id: 1 source: /opt/app/app\n"};
  for (const char* list : lists) {
    // Starting at 1 shows that the function sets the count rather than adding to it.
    size_t dropped = 1;
    EXPECT_EQ(classListForDump(list, kExecutable, dropped), list) << list;
    EXPECT_EQ(dropped, 0u) << list;
  }
}

}  // namespace
}  // namespace qov
