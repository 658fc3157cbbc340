#pragma once

#include <Vex/Types.h>

#include <map>
#include <string>
#include <vector>

namespace Vex {

// The numbers of a finished profiling run: each location's share of the
// samples and of the frame time, largest first. Texts are printed the way a
// standard output stream prints by default (six significant digits).
class ProfilerReport {
public:
  static constexpr int kSamplingIntervalMicroseconds = 10;

  struct Row {
    const char* location;  // interned section path
    uint samples;
    double percent;        // share of all samples, times 100
    float msPerFrame;      // share of the average frame time
  };

  // `elapsed` is the run's length in seconds.
  ProfilerReport(const std::map<const char*, uint>& samples, uint sampleCount, uint frameCount, float elapsed);

  uint GetSampleCount() const { return sampleCount; }
  uint GetFrameCount() const { return frameCount; }
  float GetElapsed() const { return elapsed; }
  // The average frame time in milliseconds: elapsed · 1000 / frames.
  float GetMsPerFrame() const { return msPerFrame; }
  // Sorted by samples, largest first; equal counts by location text.
  const std::vector<Row>& GetRows() const { return rows; }

  // "Sampling Interval: 10 microseconds", "Samples Collected: …",
  // "Elapsed Time: …s", "MS / Frame: …".
  std::vector<std::string> GetSummaryTexts() const;
  // "LOCATION", "SAMPLES", "% TOTAL", "MS/FRAME".
  static std::vector<std::string> GetColumnTitles();
  // The row's four cells, in column order.
  static std::vector<std::string> GetRowTexts(const Row& row);
  // The whole report as lines of text: the title "PROFILING RESULTS", the
  // summary, then the column titles and each row, cells separated by tabs.
  std::vector<std::string> GetLines() const;

private:
  uint sampleCount;
  uint frameCount;
  float elapsed;
  float msPerFrame;
  std::vector<Row> rows;
};

} // namespace Vex
