/*
 * Turns the raw counts of a profiling run into sorted rows, and those into text. The constructor
 * does all the arithmetic; the text methods only format what it stored, and GetLines joins their
 * results. Rows keep the location pointers of the samples map, so those texts must outlive the
 * report.
 */
#include <Vex/ProfilerReport.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Vex {
namespace {

template <class T>
std::string Print(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string JoinCells(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The tab goes before each cell but the first, so none trails the last one.
    if (i) line += '\t';
    line += cells[i];
  }
  return line;
}

} // namespace

ProfilerReport::ProfilerReport(const std::map<const char*, uint>& samples, uint sampleCount_, uint frameCount_,
                               float elapsed_)
    : sampleCount(sampleCount_), frameCount(frameCount_), elapsed(elapsed_) {
  // Without frames or samples the divisions give what floating point gives.
  msPerFrame = elapsed * 1000 / static_cast<float>(frameCount);
  for (const std::pair<const char* const, uint>& entry : samples) {
    // With 200 of 1000 samples, 2 seconds and 100 frames, share is 0.2, which gives 20 percent and
    // 0.2 * 1000 * 2 / 100 = 4 ms per frame.
    const double share = static_cast<double>(entry.second) / static_cast<double>(sampleCount);
    const float ms = static_cast<float>(share * 1000 * static_cast<double>(elapsed) / static_cast<double>(frameCount));
    rows.push_back(Row{entry.first, entry.second, share * 100, ms});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // The map is ordered by pointer value, which can differ between runs; comparing texts on equal
    // counts makes the order repeatable.
    if (a.samples != b.samples) return a.samples > b.samples;
    return std::strcmp(a.location, b.location) < 0;
  });
}

std::vector<std::string> ProfilerReport::GetSummaryTexts() const {
  return {"Sampling Interval: " + Print(kSamplingIntervalMicroseconds) + " microseconds",
          "Samples Collected: " + Print(sampleCount), "Elapsed Time: " + Print(elapsed) + "s",
          "MS / Frame: " + Print(msPerFrame)};
}

std::vector<std::string> ProfilerReport::GetColumnTitles() { return {"LOCATION", "SAMPLES", "% TOTAL", "MS/FRAME"}; }

std::vector<std::string> ProfilerReport::GetRowTexts(const Row& row) {
  return {row.location, Print(row.samples), Print(row.percent), Print(row.msPerFrame)};
}

std::vector<std::string> ProfilerReport::GetLines() const {
  std::vector<std::string> lines = {"PROFILING RESULTS"};
  for (const std::string& text : GetSummaryTexts()) lines.push_back(text);
  lines.push_back(JoinCells(GetColumnTitles()));
  for (const Row& row : rows) lines.push_back(JoinCells(GetRowTexts(row)));
  return lines;
}

} // namespace Vex
