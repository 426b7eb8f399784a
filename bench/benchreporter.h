#ifndef BENCHREPORTER_H
#define BENCHREPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Console output as usual, and the median real time of every benchmark kept
// by name for the summary a benchmark prints at the end.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // No colour codes in a log or a pipe.
    explicit MedianReporter(std::map<std::string, double> *medians)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), m_medians(medians)
    { }

    // The machine's description once, not once per group.
    bool ReportContext(const Context &context) override
    {
        if (!m_contextShown) {
            m_contextShown = true;
            return ConsoleReporter::ReportContext(context);
        }
        name_field_width_ = context.name_field_width;
        printed_header_ = false;
        return true;
    }

    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                (*m_medians)[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    std::map<std::string, double> *m_medians;
    bool m_contextShown = false;
};

// Hands the command line to Google Benchmark with repetitions interleaved
// by default (a later flag may turn that off). False on an unknown flag.
inline bool initializeBenchmark(int argc, char **argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int benchArgc = int(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    return !benchmark::ReportUnrecognizedArguments(benchArgc, args.data());
}

#endif // BENCHREPORTER_H
