/*
 * Checks how the profiler tracks sections, samples a run and reports it, using the one instance
 * that GetProfiler hands to the whole process. Start or ProfileFor opens a run, Update counts a
 * frame, and Report ends the run and delivers a report, which the fixture's hook copies into
 * gReports. Exact elapsed times come from a ManualTime moved by hand, while real samples come from
 * sleeping and retrying in RunUntilSampled. The report's arithmetic is checked on hand-made sample
 * maps, and failures that end the process run in a child. Because the profiler outlives each
 * fixture test, a test must close the sections it opens or have the profiler deleted.
 */
#include <Vex/Assert.h>
#include <Vex/ModuleManager.h>
#include <Vex/Profiler.h>
#include <Vex/ProfilerReport.h>
#include <Vex/ProgramLog.h>

#include "support/ChildProcess.h"
#include "support/ManualTime.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// Reports in order of delivery. SetUp empties it, so indexes and sizes in a test count from that
// test's first report.
std::vector<ProfilerReport> gReports;
void Capture(const ProfilerReport& report) { gReports.push_back(report); }

// Not reset by the fixture, so a test that reads it must zero it first.
int gGpuWaits = 0;
void CountGpuWait() { ++gGpuWaits; }

class ProfilerTest : public testing::Test {
protected:
  void SetUp() override {
    // The hook goes in before the leftover run is ended, so that report lands in gReports and is
    // cleared below instead of being written to the log.
    Profiler::SetReportHook(&Capture);
    // The profiler lives for the whole process: end whatever run an earlier
    // test left behind.
    GetProfiler()->Report();
    gReports.clear();
  }
  void TearDown() override {
    // Both hooks are static and would otherwise stay in force for tests outside this fixture.
    Profiler::SetReportHook(nullptr);
    Profiler::SetGpuWaitHook(nullptr);
  }

  // Runs `work` inside a profiling run, giving it longer and longer pauses
  // until the sampler has counted something, and something for each of the
  // `sampled` locations: no sampling rate is assumed.
  static ProfilerReport RunUntilSampled(const std::function<void(std::chrono::milliseconds)>& work,
                                        const std::set<std::string>& sampled = {}) {
    // The limit uses steady_clock, so a ManualTime in the calling test doesn't stretch it. It is
    // checked only between attempts, so the last attempt may run past it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Pauses go 1, 2, 4, 8 ms and so on. Each attempt is a complete run of its own, so `work` is
    // called repeatedly and must leave no section open.
    for (std::chrono::milliseconds pause(1); std::chrono::steady_clock::now() < giveUp; pause *= 2) {
      GetProfiler()->Start();
      work(pause);
      GetProfiler()->Report();
      std::set<std::string> seen;
      // Copying the locations into strings makes the comparison below go by text, not by pointer.
      for (const ProfilerReport::Row& row : gReports.back().GetRows()) seen.insert(row.location);
      // std::includes needs both ranges sorted, which the sets guarantee. An empty `sampled` is
      // always included, leaving the sample count as the only condition.
      if (gReports.back().GetSampleCount() > 0 && std::includes(seen.begin(), seen.end(), sampled.begin(), sampled.end()))
        return gReports.back();
    }
    // This records a failure without leaving the function, so the caller still gets the last
    // report to work with.
    ADD_FAILURE() << "the sampler counted nothing, or nothing for some location, in half a minute";
    return gReports.back();
  }
};

TEST_F(ProfilerTest, LocationIsThePathOfTheOpenSectionsInterned) {
  Profiler* profiler = GetProfiler();
  const char* none = profiler->GetLocation();
  EXPECT_STREQ(none, "");
  profiler->BeginSection("A");
  const char* a = profiler->GetLocation();
  EXPECT_STREQ(a, "A");
  profiler->BeginSection("B");
  const char* ab = profiler->GetLocation();
  EXPECT_STREQ(ab, "A -> B");
  profiler->BeginSection("C");
  EXPECT_STREQ(profiler->GetLocation(), "A -> B -> C");
  profiler->EndSection();
  // EXPECT_EQ on two `const char*` compares addresses, so this demands the same interned string,
  // where EXPECT_STREQ would accept an equal copy.
  EXPECT_EQ(profiler->GetLocation(), ab);
  profiler->EndSection();
  EXPECT_EQ(profiler->GetLocation(), a);
  profiler->EndSection();
  EXPECT_EQ(profiler->GetLocation(), none);

  // The same path again is the very same pointer, however it was built.
  profiler->BeginSection("A");
  EXPECT_EQ(profiler->GetLocation(), a);
  profiler->BeginSection("B");
  EXPECT_EQ(profiler->GetLocation(), ab);
  profiler->EndSection();
  profiler->EndSection();
  profiler->BeginSection("B");
  EXPECT_STREQ(profiler->GetLocation(), "B");
  // The location depends on the whole path: "B" opened at the top is a different entry from "B"
  // inside "A".
  EXPECT_NE(profiler->GetLocation(), ab);
  profiler->EndSection();
}

TEST_F(ProfilerTest, TheCrashHandlerNamesTheOpenSections) {
  GetProfiler()->BeginSection("Main Loop");
  GetProfiler()->BeginSection("UIManager");
  EXPECT_STREQ(GetOpenSectionName(), "Main Loop -> UIManager");
  GetProfiler()->EndSection();
  GetProfiler()->EndSection();
  EXPECT_STREQ(GetOpenSectionName(), "");
}

TEST_F(ProfilerTest, WithNoSectionOpenSamplesCountForTheEmptyLocation) {
  const ProfilerReport report = RunUntilSampled([](std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
  });
  ASSERT_EQ(report.GetRows().size(), 1u);
  // A pointer comparison again: the row carries the interned empty location itself, not just an
  // empty text.
  EXPECT_EQ(report.GetRows()[0].location, GetProfiler()->GetLocation());
  EXPECT_EQ(report.GetRows()[0].samples, report.GetSampleCount());
  // One row holds all n samples, and 100 * n / n is exact, so no tolerance is needed.
  EXPECT_EQ(report.GetRows()[0].percent, 100.0);
}

TEST_F(ProfilerTest, SamplesGoToTheLocationsThatWereOpenOneRowEach) {
  // Collects addresses, not texts. Two rounds per attempt, over any number of attempts, must still
  // leave just two entries, which shows that reopening a path yields the same pointer.
  std::set<const char*> visited;
  const ProfilerReport report = RunUntilSampled([&](std::chrono::milliseconds pause) {
    Profiler* profiler = GetProfiler();
    for (int round = 0; round < 2; ++round) {
      profiler->BeginSection("A");
      visited.insert(profiler->GetLocation());
      std::this_thread::sleep_for(pause);
      profiler->BeginSection("B");
      visited.insert(profiler->GetLocation());
      std::this_thread::sleep_for(pause);
      profiler->EndSection();
      profiler->EndSection();
    }
  }, {"A", "A -> B"});
  ASSERT_EQ(visited.size(), 2u);
  uint total = 0;
  std::set<std::string> texts;
  for (const ProfilerReport::Row& row : report.GetRows()) {
    // Only the two open paths (or the empty one, between the sections and
    // around them) can have been sampled, and each shows up in one row.
    EXPECT_TRUE(visited.count(row.location) || row.location == GetProfiler()->GetLocation()) << row.location;
    // insert returns false in `second` for a text already present, so two rows with the same text
    // fail here even if their pointers differ.
    EXPECT_TRUE(texts.insert(row.location).second) << row.location;
    EXPECT_DOUBLE_EQ(row.percent, 100.0 * row.samples / report.GetSampleCount()) << row.location;
    total += row.samples;
  }
  // The rows add up to the sample count, so no sample is lost or charged to two locations.
  EXPECT_EQ(total, report.GetSampleCount());
  // Both open paths were charged: the outer one while it was innermost, the
  // inner one while it was open.
  EXPECT_EQ(texts.count("A"), 1u);
  EXPECT_EQ(texts.count("A -> B"), 1u);
}

TEST_F(ProfilerTest, ProfileForReportsAtTheFirstFrameItsTimeHasPassed) {
  // The time passed before each frame; the last frame is the first one at
  // or past the limit.
  const struct {
    float seconds;
    // These values and their sums are exact in binary, so the limit is hit precisely: 1.5, 1.75, 2
    // in the first case and 0.25, 0.375, 0.5 in the second.
    std::vector<double> advances;
  } cases[] = {
      {2, {1.5, 0.25, 0.25}},
      {0.5f, {0.25, 0.125, 0.125}},
  };
  // One clock serves both cases. The first moves it by 2 + 10 + 10 = 22 seconds, so the second
  // also shows that elapsed time counts from the start of its own run.
  ManualTime time;
  Profiler* profiler = GetProfiler();
  for (const auto& c : cases) {
    gReports.clear();
    profiler->ProfileFor(c.seconds);
    for (double advance : c.advances) {
      // Checked before each advance, so a report on any frame but the last one fails here.
      EXPECT_TRUE(gReports.empty()) << c.seconds;
      time.Advance(advance);
      // The argument stays 0 while the reported time grows, so the run is timed by the clock and
      // not by what Update is given.
      profiler->Update(0);
    }
    ASSERT_EQ(gReports.size(), 1u) << c.seconds;
    // The frame that triggers the report is counted too: three advances give three frames.
    EXPECT_EQ(gReports[0].GetFrameCount(), c.advances.size()) << c.seconds;
    EXPECT_EQ(gReports[0].GetElapsed(), c.seconds) << c.seconds;
    // The run is over: later frames neither count nor report again.
    time.Advance(10);
    profiler->Update(0);
    EXPECT_EQ(gReports.size(), 1u) << c.seconds;
    // The limit went with the report: a later run reports only when asked.
    profiler->Start();
    // Ten seconds is beyond either limit, so a limit left over from ProfileFor would cause a
    // report at the next Update.
    time.Advance(10);
    profiler->Update(0);
    EXPECT_EQ(gReports.size(), 1u) << c.seconds;
    profiler->Report();
    ASSERT_EQ(gReports.size(), 2u) << c.seconds;
    EXPECT_EQ(gReports[1].GetFrameCount(), 1u) << c.seconds;
  }
}

TEST_F(ProfilerTest, ProfileForZeroNeverReportsByItself) {
  ManualTime time;
  Profiler* profiler = GetProfiler();
  // Zero means no limit. Taken as a length of time, it would already have passed at the first
  // frame.
  profiler->ProfileFor(0);
  for (int i = 0; i < 5; ++i) {
    time.Advance(1000);
    profiler->Update(0);
  }
  EXPECT_TRUE(gReports.empty());
  profiler->Report();
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].GetFrameCount(), 5u);
  EXPECT_EQ(gReports[0].GetElapsed(), 5000.0f);
}

TEST_F(ProfilerTest, FramesAreCountedOnlyDuringARunAndStartBeginsAfresh) {
  ManualTime time;
  Profiler* profiler = GetProfiler();
  profiler->Start();
  profiler->Update(0);
  profiler->Update(0);
  profiler->Report();
  profiler->Update(0);
  profiler->Update(0);
  profiler->Update(0);
  // No run is open here, yet a report is still delivered. It repeats the 2 frames of the finished
  // run, as the three updates in between were not counted.
  profiler->Report();
  profiler->Start();
  time.Advance(1);
  profiler->Report();
  ASSERT_EQ(gReports.size(), 3u);
  EXPECT_EQ(gReports[0].GetFrameCount(), 2u);
  EXPECT_EQ(gReports[1].GetFrameCount(), 2u);
  EXPECT_EQ(gReports[2].GetFrameCount(), 0u);
  EXPECT_EQ(gReports[2].GetElapsed(), 1.0f);

  // Samples too: after a run sampled inside a section, the next run holds
  // only its own samples, all for the empty location.
  RunUntilSampled([](std::chrono::milliseconds pause) {
    GetProfiler()->BeginSection("earlier");
    std::this_thread::sleep_for(pause);
    GetProfiler()->EndSection();
  }, {"earlier"});
  const ProfilerReport next = RunUntilSampled([](std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
  });
  ASSERT_EQ(next.GetRows().size(), 1u);
  EXPECT_STREQ(next.GetRows()[0].location, "");
  EXPECT_EQ(next.GetRows()[0].samples, next.GetSampleCount());
}

TEST_F(ProfilerTest, ClosingASectionWaitsForTheGpuOnlyDuringARun) {
  Profiler::SetGpuWaitHook(&CountGpuWait);
  gGpuWaits = 0;
  Profiler* profiler = GetProfiler();
  profiler->BeginSection("idle");
  profiler->EndSection();
  EXPECT_EQ(gGpuWaits, 0);
  profiler->Start();
  profiler->BeginSection("running");
  profiler->EndSection();
  profiler->Report();
  // One section was closed during the run, giving one wait. Start, BeginSection and Report add
  // none.
  EXPECT_EQ(gGpuWaits, 1);
  // Without a renderer nothing is waited for.
  Profiler::SetGpuWaitHook(nullptr);
  profiler->Start();
  profiler->BeginSection("running");
  profiler->EndSection();
  profiler->Report();
  EXPECT_EQ(gGpuWaits, 1);
}

TEST_F(ProfilerTest, WithoutAReportHookTheReportGoesToTheLog) {
  Profiler::SetReportHook(nullptr);
  ManualTime time;
  // The log is shared by the process and may already hold entries, so only those from this index
  // on belong to the report.
  const uint before = ProgramLog::GetEntries();
  GetProfiler()->Start();
  GetProfiler()->Update(0);
  GetProfiler()->Update(0);
  // Two frames in one second make the 500 ms per frame expected below.
  time.Advance(1);
  GetProfiler()->Report();
  std::vector<std::string> lines;
  for (uint i = before; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
  // How many samples were counted is the sampler's affair; the rest follows.
  ASSERT_GE(lines.size(), 3u);
  const std::string collected = "Samples Collected: ";
  // rfind with position 0 can match only at the start, which makes it a prefix test. The size
  // check above keeps lines[2] in range.
  ASSERT_EQ(lines[2].rfind(collected, 0), 0u) << lines[2];
  const std::string samples = lines[2].substr(collected.size());
  std::vector<std::string> expected = {"PROFILING RESULTS", "Sampling Interval: 10 microseconds",
                                       collected + samples,  "Elapsed Time: 1s",
                                       "MS / Frame: 500",    "LOCATION\tSAMPLES\t% TOTAL\tMS/FRAME"};
  // With no section open, samples can fall only on the empty location, so the row starts with a
  // tab and takes the full 100 percent and all 500 ms. With no samples there is no row.
  if (samples != "0") expected.push_back("\t" + samples + "\t100\t500");
  EXPECT_EQ(lines, expected);
}

TEST_F(ProfilerTest, OnceTheManagerDeletesTheProfilerANewOneIsHandedOut) {
  Profiler* old = GetProfiler();
  old->BeginSection("kept open");
  old->Start();
  // The profiler is marked for deletion with a section open and a run in progress. The manager
  // deletes it in its next Update, after which `old` dangles and must not be used.
  old->dead = true;
  GetModuleManager()->Update(0);
  // The deleted profiler's sections went with it; its hook no longer reads it.
  EXPECT_STREQ(GetOpenSectionName(), "");
  Profiler* fresh = GetProfiler();
  EXPECT_STREQ(fresh->GetLocation(), "");
  fresh->BeginSection("new");
  EXPECT_STREQ(GetOpenSectionName(), "new");
  fresh->EndSection();
  fresh->Report();
  // Exactly one report means that deleting the old profiler delivered none. The new one reports
  // zeros although it was never started.
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].GetFrameCount(), 0u);
  EXPECT_EQ(gReports[0].GetSampleCount(), 0u);
  EXPECT_TRUE(gReports[0].GetRows().empty());
}

// `samples` is the input in the order listed, and `rows` is the expected output in the order the
// report must sort it.
struct ReportCase {
  const char* name;
  std::vector<std::pair<std::string, uint>> samples;
  uint frames;
  float elapsed;
  std::vector<std::string> summary;
  std::vector<std::vector<std::string>> rows;
};

// Each row gets its share of the frame time. In the first case 2 s / 120 frames is 16.6667 ms, and
// 300 of 400 samples is 75 percent, hence 12.5 ms. With zero frames the division yields infinity,
// printed as "inf". Equal counts fall back to text order, so "Input" precedes "Render".
TEST(ProfilerReport, ComputesSharesAndFrameTimesLargestFirst) {
  const ReportCase cases[] = {
      {"two locations",
       {{"Main Loop -> UIManager", 100}, {"Main Loop", 300}},
       120,
       2.0f,
       {"Sampling Interval: 10 microseconds", "Samples Collected: 400", "Elapsed Time: 2s", "MS / Frame: 16.6667"},
       {{"Main Loop", "300", "75", "12.5"}, {"Main Loop -> UIManager", "100", "25", "4.16667"}}},
      {"no samples",
       {},
       60,
       1.5f,
       {"Sampling Interval: 10 microseconds", "Samples Collected: 0", "Elapsed Time: 1.5s", "MS / Frame: 25"},
       {}},
      {"no frames",
       {{"", 8}},
       0,
       0.5f,
       {"Sampling Interval: 10 microseconds", "Samples Collected: 8", "Elapsed Time: 0.5s", "MS / Frame: inf"},
       {{"", "8", "100", "inf"}}},
      {"equal counts by location text, count order unlike text order",
       {{"Render", 100}, {"Update", 200}, {"Input", 100}},
       50,
       1.0f,
       {"Sampling Interval: 10 microseconds", "Samples Collected: 400", "Elapsed Time: 1s", "MS / Frame: 20"},
       {{"Update", "200", "50", "10"}, {"Input", "100", "25", "5"}, {"Render", "100", "25", "5"}}},
  };
  for (const ReportCase& c : cases) {
    std::map<const char*, uint> samples;
    uint total = 0;
    for (const auto& entry : c.samples) {
      // The keys are pointers into the strings of `c`, so `entry` must be a reference: a copy
      // would die at the end of each pass. The map is ordered by address, so the expected row
      // order has to come from the report's own sorting.
      samples[entry.first.c_str()] = entry.second;
      total += entry.second;
    }
    const ProfilerReport report(samples, total, c.frames, c.elapsed);
    EXPECT_EQ(report.GetSummaryTexts(), c.summary) << c.name;
    std::vector<std::vector<std::string>> rows;
    for (const ProfilerReport::Row& row : report.GetRows()) rows.push_back(ProfilerReport::GetRowTexts(row));
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(ProfilerReport, LinesHoldTheTitleSummaryHeadersAndRows) {
  std::map<const char*, uint> samples;
  samples["Input Update"] = 1;
  // 0.001 s over one frame is 1 ms, and the only sample takes all of it.
  const ProfilerReport report(samples, 1, 1, 0.001f);
  const std::vector<std::string> expected = {"PROFILING RESULTS",
                                             "Sampling Interval: 10 microseconds",
                                             "Samples Collected: 1",
                                             "Elapsed Time: 0.001s",
                                             "MS / Frame: 1",
                                             "LOCATION\tSAMPLES\t% TOTAL\tMS/FRAME",
                                             "Input Update\t1\t100\t1"};
  EXPECT_EQ(report.GetLines(), expected);
}

// `arguments` go to the helper program; `file` and `statement` are what the end of its assertion
// report must name.
struct FailureCase {
  std::vector<std::string> arguments;
  std::string file;
  std::string statement;
};

TEST(ProfilerFailures, BrokenSectionsEndInTheAssertionReport) {
  // The 101 here pairs with the test of 100 sections below: together they fix the limit, with the
  // 100th section accepted and the 101st refused.
  const FailureCase cases[] = {
      {{"section-unnamed"}, "src/engine/Vex/Profiler", "segment.size()"},
      {{"sections", "101"}, "src/engine/Vex/Stack", "elements.size() < MaxElements"},
      {{"end-unopened"}, "src/engine/Vex/Stack", "elements.size()"},
  };
  for (const FailureCase& c : cases) {
    // Each case gets its own home, so its logAsserts.txt can't be confused with one written by an
    // earlier case.
    SandboxHome home;
    std::vector<std::string> argv = {HelperPath("runtime_probe")};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ChildResult run = RunChild(argv, home.Options());
    EXPECT_EQ(run.status, 3) << c.arguments[0];
    const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
    const std::string tail = " File : " + c.file + "\n Statement : " + c.statement + "\n";
    // The sizes are unsigned, so a report shorter than the tail would make the subtraction below
    // wrap around and substr throw.
    ASSERT_GE(report.size(), tail.size()) << c.arguments[0];
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << c.arguments[0];
  }
}

TEST(ProfilerFailures, OneHundredSectionsCanBeOpen) {
  ChildResult run = RunChild({HelperPath("runtime_probe"), "sections", "100"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "closed 100\n");
}

TEST(ProfilerFailures, AnAccessViolationNamesTheOpenSections) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("runtime_probe"), "crash-in", "Main Loop", "UIManager"}, home.Options());
  EXPECT_EQ(run.status, 3);
  // The path in the message is in the form GetLocation gives, outermost section first. The line
  // may stand anywhere in the log.
  EXPECT_NE(ReadFile(home.UserData() + "logErrors.txt").find("[Error] Access violation in segment Main Loop -> UIManager\n"),
            std::string::npos);
}

TEST(ProfilerLifetime, TheProcessEndsCleanlyWithARunInProgress) {
  for (const char* action : {"exit-running", "assert-running"}) {
    SandboxHome home;
    ChildResult run = RunChild({HelperPath("runtime_probe"), action}, home.Options());
    // The conversion to std::string compares the text; comparing two `const char*` would compare
    // addresses.
    EXPECT_EQ(run.status, std::string(action) == "exit-running" ? 0 : 3) << action << "\n" << run.err;
    // ThreadSanitizer prints its findings to standard error. In a build with it, a data race
    // between the sampler and the ending process fails here even if the exit status is as
    // expected.
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
  }
}

} // namespace
