#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

/// The console report, plus the mean time of each benchmark (ms, by function name) handed to
/// `summary` at the end, to print figures side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::function<void(std::map<std::string, double>&)> summary)
        : summary_(std::move(summary))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        summary_(ms_);
    }

private:
    std::function<void(std::map<std::string, double>&)> summary_;
    std::map<std::string, double> ms_;
};
