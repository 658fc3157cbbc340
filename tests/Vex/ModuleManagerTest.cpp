/*
 * Drives the process-wide module manager with recording modules and checks update order, the
 * moment of deletion and the fate of modules that arrive during a pass. Tests register modules
 * through Add, call Update, then compare gEvents, to which the modules append on update and on
 * destruction. The manager deletes the modules it is given, so a raw pointer kept by a test is
 * good only until then. Manager and event log outlive a single test, which is why the fixture
 * resets both. The last test watches a complete unload from outside, in a child process.
 */
#include <Vex/Module.h>
#include <Vex/ModuleManager.h>
#include <Vex/Profiler.h>

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// What the test modules did, in order: "update NAME" and "delete NAME".
std::vector<std::string> gEvents;

class TestModule : public Module {
public:
  TestModule(const std::string& name_, int priority_ = 0) : name(name_), priority(priority_) {}
  ~TestModule() override { gEvents.push_back("delete " + name); }

  void Update(uint value) override {
    gEvents.push_back("update " + name);
    values.push_back(value);
    // Read during the update, while the manager's profiler section for this module is open; after
    // the pass the location is empty again.
    location = GetProfiler()->GetLocation();
    // Runs last, so the event, value and location are already recorded when the hook changes the
    // module or the manager.
    if (onUpdate) onUpdate(*this);
  }
  const char* GetName() const override { return name.c_str(); }
  int GetPriority() const override { return priority; }

  std::function<void(TestModule&)> onUpdate;
  std::vector<uint> values;
  std::string location;

private:
  std::string name;
  int priority;
};

// The events of the given kind ("update" or "delete"), names only.
std::vector<std::string> Events(const std::string& kind) {
  std::vector<std::string> names;
  // The compared prefix includes the space: for "update", the first 7 characters of "update a"
  // must match, and "a" is kept.
  for (const std::string& event : gEvents)
    if (event.compare(0, kind.size() + 1, kind + " ") == 0) names.push_back(event.substr(kind.size() + 1));
  return names;
}

class ModuleManagerTest : public testing::Test {
protected:
  // The manager lives for the whole process: start every test from an empty
  // update list, whatever earlier tests left in it.
  void SetUp() override {
    // UnloadAll leaves modules that still wait to join the list, so an Update brings them in
    // first. In the opposite order, a module that an earlier test registered but did not update
    // would survive into this one. The log is cleared last because both calls can add events.
    GetModuleManager()->Update(0);
    GetModuleManager()->UnloadAll();
    gEvents.clear();
  }
  void TearDown() override {
    GetModuleManager()->UnloadAll();
    gEvents.clear();
  }
  // Ownership passes to the manager. The returned pointer dangles once the module has died in a
  // pass or been unloaded.
  TestModule* Add(const std::string& name, int priority = 0) {
    TestModule* module = new TestModule(name, priority);
    GetModuleManager()->Add(module);
    return module;
  }
};

struct OrderCase {
  std::vector<std::vector<std::pair<std::string, int>>> batches;  // registered before each Update
  std::vector<std::string> lastPass;
};

TEST_F(ModuleManagerTest, UpdatesByAscendingPriorityKeepingRegistrationOrderOnTies) {
  // In the last case the second batch joins a list already sorted as old0, old10: new0 goes behind
  // old0 on the tie at 0, new5 lands between, and new10 goes behind old10.
  const OrderCase cases[] = {
      {{{{"first", 10}, {"second", 0}, {"third", 0}}}, {"second", "third", "first"}},
      {{{{"a", 3}, {"b", -5}, {"c", 3}, {"d", -5}}}, {"b", "d", "a", "c"}},
      {{{{"old0", 0}, {"old10", 10}}, {{"new5", 5}, {"new0", 0}, {"new10", 10}}},
       {"old0", "new0", "new5", "old10", "new10"}},
  };
  for (const OrderCase& c : cases) {
    // The cases share one manager, so the modules of the previous case must go first.
    SetUp();
    for (const auto& batch : c.batches) {
      for (const auto& entry : batch) Add(entry.first, entry.second);
      gEvents.clear();
      GetModuleManager()->Update(0);
    }
    EXPECT_EQ(Events("update"), c.lastPass);
  }
}

TEST_F(ModuleManagerTest, PassesTheValueUnchangedAndProfilesEachModuleUnderItsName) {
  TestModule* module = Add("Worker");
  GetModuleManager()->Update(7);
  GetProfiler()->BeginSection("Frame");
  GetModuleManager()->Update(0xFFFFFFFFu);
  GetProfiler()->EndSection();
  EXPECT_EQ(module->values, (std::vector<uint>{7, 0xFFFFFFFFu}));
  EXPECT_EQ(module->location, "Frame -> Worker");
  EXPECT_STREQ(GetProfiler()->GetLocation(), "");
}

TEST_F(ModuleManagerTest, AModuleThatDiesDuringItsUpdateIsDeletedAfterThePass) {
  TestModule* dying = Add("dying");
  Add("later");
  dying->onUpdate = [](TestModule& self) { self.dead = true; };
  GetModuleManager()->Update(0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"update dying", "update later", "delete dying"}));
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"update later"}));
}

TEST_F(ModuleManagerTest, ConsecutiveDeadModulesAreAllDeleted) {
  // Neighbours a and b die in the same pass, so a removal that skips the element after an erased
  // one would leave b behind. Survivor c separates them from d, which covers the end of the list.
  for (const char* name : {"a", "b", "c", "d"}) Add(name)->onUpdate = [](TestModule& self) {
      self.dead = self.GetName()[0] != 'c';
    };
  GetModuleManager()->Update(0);
  EXPECT_EQ(Events("delete"), (std::vector<std::string>{"a", "b", "d"}));
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(Events("update"), (std::vector<std::string>{"c"}));
}

TEST_F(ModuleManagerTest, AModuleRegisteredDuringAnUpdateWaitsForTheNext) {
  TestModule* parent = Add("parent", 5);
  parent->onUpdate = [this](TestModule& self) {
    Add("child", 0);
    // Stops the second pass from adding another child. It has to stay the last statement, because
    // the assignment destroys the running lambda together with its captures.
    self.onUpdate = nullptr;
  };
  GetModuleManager()->Update(0);
  EXPECT_EQ(Events("update"), (std::vector<std::string>{"parent"}));
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(Events("update"), (std::vector<std::string>{"child", "parent"}));
}

TEST_F(ModuleManagerTest, InactiveModulesAreKeptAndModulesMarkedDeadAreNotUpdated) {
  TestModule* resting = Add("resting");
  TestModule* doomed = Add("doomed");
  GetModuleManager()->Update(0);
  resting->active = false;
  doomed->dead = true;
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"delete doomed"}));
  resting->active = true;
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"update resting"}));
}

TEST_F(ModuleManagerTest, UnloadAllDeletesTheListInOrderAndLeavesWaitingModules) {
  Add("high", 10);
  Add("low", -1);
  GetModuleManager()->Update(0);
  // Registered after the last Update, so it is not in the list yet: UnloadAll passes it by and the
  // next Update runs it.
  Add("waiting");
  gEvents.clear();
  GetModuleManager()->UnloadAll();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"delete low", "delete high"}));
  gEvents.clear();
  GetModuleManager()->Update(0);
  EXPECT_EQ(Events("update"), (std::vector<std::string>{"waiting"}));
}

TEST(ModuleManagerUnload, LogsEachModuleAndTheEnd) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("runtime_probe"), "unload-all"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string lines =
      "Cleaning Up <Profiler>\nCleaning Up <UIManager>\nSuccessfully unloaded all modules.\n";
  EXPECT_EQ(run.out, lines + "location after\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), lines);
}

} // namespace
