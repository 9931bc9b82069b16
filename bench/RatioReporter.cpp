/*
 * Samples flow one way: ReportRuns files them in values_ under the full benchmark name, and median
 * and printRatio read them back. The summary therefore has to run after RunSpecifiedBenchmarks has
 * returned. Names are looked up exactly as reported, so a benchmark with its own minimum time
 * needs its suffix, as in "HeadlessFrame/min_time:2.000".
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregate rows of repeated runs are skipped, or they would count as extra samples; the
        // iteration check also guards the division below.
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
        // The accumulated time is in seconds over all iterations: 0.5 s over 1,000 iterations at
        // scale 1e3 stores 0.5 ms.
        values_[run.benchmark_name()].push_back(run.cpu_accumulated_time * scale_ /
                                                static_cast<double>(run.iterations));
    }
    display_.ReportRuns(runs);
}

double RatioReporter::median(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.empty()) return -1.0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count takes the mean of the middle two: 2, 4, 6, 10 gives 5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void RatioReporter::printRatio(std::ostream& out, const std::string& label, const std::string& engineName,
                               const std::string& baselineName, const char* unit,
                               const char* baselineLabel) const {
    const double engine = median(engineName);
    const double baseline = median(baselineName);
    out << "  " << label;
    if (engine < 0.0 || baseline < 0.0) {
        out << "not measured (filtered out or failed)\n";
        return;
    }
    out << std::fixed << std::setprecision(2) << "engine " << engine << ' ' << unit << "   " << baselineLabel
        << ' ' << baseline << ' ' << unit << "   ratio engine/baseline " << engine / baseline << "\n";
    out.unsetf(std::ios::floatfield);
}

int runWithRatios(int argc, char** argv, double scale,
                  const std::function<void(const RatioReporter&, std::ostream&)>& summary) {
    // Read before Initialize, which removes the flags it recognises from argv.
    bool consoleFormat = true;
    for (int i = 1; i < argc; ++i) {
        constexpr const char* flag = "--benchmark_format=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            consoleFormat = std::strcmp(argv[i] + std::strlen(flag), "console") == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(*benchmark::CreateDefaultDisplayReporter(), scale);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter, consoleFormat ? std::cout : std::cerr);
    benchmark::Shutdown();
    return 0;
}
