// What unhook does to the registry: both handlers of the resident alarm out and the program
// freed; with vector 100 held by another program, the alarm's memory is not freed.
#include <gtest/gtest.h>

#include "alarms/resident_hooks.h"
#include "tests/support/headless_kit.h"
#include "tests/support/sleeper.h"

namespace pw::alarms {
namespace {

using platform::Hook;
using platform::StayResidentResult;
using testing::Sleeper;

TEST(Unhook, TakesBothHandlersOutAndEndsTheAlarm) {
  testing::TempDir dir;
  auto registry = platform::OpenHandlerRegistryAt(dir.File("planwick"));
  Sleeper alarm;
  const Hook hooks[] = {{kTickVector, kTickIdent}, {kInfoVector, kInfoIdent}};
  ASSERT_EQ(registry->StayResident(alarm.Identity(), hooks).outcome,
            StayResidentResult::kInstalled);
  Unhook(*registry);
  EXPECT_FALSE(registry->DetectHandler(kTickVector, kTickIdent).found);
  EXPECT_FALSE(registry->DetectHandler(kInfoVector, kInfoIdent).found);
  EXPECT_EQ(alarm.EndedBy(), SIGTERM);
  Unhook(*registry);  // nothing left: nothing happens
}

TEST(Unhook, LeavesTheProgramInMemoryWhenVector100IsAnothersHandler) {
  testing::TempDir dir;
  auto registry = platform::OpenHandlerRegistryAt(dir.File("planwick"));
  Sleeper alarm, other;
  const Hook alarm_hooks[] = {{kTickVector, kTickIdent}, {kInfoVector, kInfoIdent}};
  const Hook other_hooks[] = {{kInfoVector, kInfoIdent}};
  ASSERT_EQ(registry->StayResident(alarm.Identity(), alarm_hooks).outcome,
            StayResidentResult::kInstalled);
  // Another program with the same identification hooked vector 100 after the alarm: it is not
  // loaded as a second copy only because the alarm's handler is not what the vector leads to.
  ASSERT_NE(registry->RemoveHandler(kInfoVector, kInfoIdent), 0);
  ASSERT_EQ(registry->StayResident(other.Identity(), other_hooks).outcome,
            StayResidentResult::kInstalled);
  Unhook(*registry);
  // Both vectors are given back, but the alarm is not freed: its program did not answer both.
  EXPECT_FALSE(registry->DetectHandler(kTickVector, kTickIdent).found);
  EXPECT_FALSE(registry->DetectHandler(kInfoVector, kInfoIdent).found);
  EXPECT_EQ(alarm.EndedBy(), 0);
  EXPECT_EQ(other.EndedBy(), 0);
}

}  // namespace
}  // namespace pw::alarms
