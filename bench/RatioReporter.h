#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Passes every run on to the usual display and keeps each benchmark's CPU time per iteration, so a
// program can end with engine/baseline ratios of medians measured in the same run.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    // `scale` turns seconds per iteration into the unit the summary speaks of (1e6 for µs, ...).
    RatioReporter(benchmark::BenchmarkReporter& display, double scale) : display_(display), scale_(scale) {}

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override { display_.Finalize(); }

    // The median, so one disturbed repetition does not move the ratio; -1 when it was not run.
    double median(const std::string& name) const;
    // "  <label>engine X <unit>   <baseline> Y <unit>   ratio engine/baseline Z".
    void printRatio(std::ostream& out, const std::string& label, const std::string& engineName,
                    const std::string& baselineName, const char* unit, const char* baselineLabel) const;

private:
    benchmark::BenchmarkReporter& display_;
    double scale_;
    std::map<std::string, std::vector<double>> values_;
};

// Runs the registered benchmarks through a RatioReporter and then `summary`. The summary goes to
// standard output with the console format, else to standard error so machine-readable output stays clean.
int runWithRatios(int argc, char** argv, double scale,
                  const std::function<void(const RatioReporter&, std::ostream&)>& summary);
