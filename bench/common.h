// What the benchmarks share: the clock and medians, the lists given on
// their command lines, the build they measure, the machine's load, and
// host tools started beside the filer.
#pragma once
#include <chrono>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace kd::bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);
double MsSince(Clock::time_point start);

// The middle of the figures (the upper one of an even count); -1 for none.
double Median(std::vector<double> figures);

// "1000,10000" -> {"1000", "10000"}; an empty text is an empty list.
std::vector<std::string> SplitList(const std::string& list);
std::vector<long> NumberList(const std::string& list);

// The one-minute load average of the machine; -1 where it cannot be read.
double LoadAverage();

// This program's own path, and the build whose kd and r are measured: the
// folder given, else KD_BUILD_DIR, else the parent of this program's
// folder (bench/ is inside the build).
std::string SelfPath();
std::string BuildDir(const std::string& given = "");

bool OnPath(const std::string& program);

// A host tool run to its end with its output thrown away: its seconds,
// or -1 when it could not be started or did not end well. used, when
// given, gets the processor time it took.
double RunTool(const std::vector<std::string>& args, rusage* used = nullptr);

}  // namespace kd::bench
