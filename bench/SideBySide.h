#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

// Runs our export and the ffmpeg command line doing the same work in turns, once each per iteration, and
// sets the benchmark's time to ours and its counters to the comparison: mean and fastest ratios,
// frames per second, and processor time (which counts the work alone, whatever else the machine does).
// The two take turns at going first, so a change in the machine's load weighs on both alike; the fastest
// run of each is the figure least disturbed by other work, and the median of the turns' own ratios the one
// least moved by a burst of load that hits a few turns. `ours` returns false on failure. The counters
// call the other side `theirName` ("ffmpeg_ms", "ours_over_ffmpeg", ...); `settle`, when given, runs
// untimed before each turn.
inline void SideBySide(benchmark::State& state, int frames, const std::function<bool()>& ours,
                       const std::string& theirs, const std::string& theirName = "ffmpeg",
                       const std::function<void()>& settle = {}) {
    const auto seconds = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    // Processor seconds (user and system) of this process, encoder threads included, or of its
    // waited-for children.
    const auto processor = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    double oursTotal = 0, theirsTotal = 0, oursBest = 1e9, theirsBest = 1e9, oursCpu = 0, theirsCpu = 0;
    bool oursFirst = true;
    std::vector<double> ratios; // ours / theirs of each turn
    for (auto _ : state) {
        double oursSeconds = 0, theirsSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if (settle) {
                settle();
            }
            const auto start = std::chrono::steady_clock::now();
            const double selfCpu = processor(RUSAGE_SELF);
            const double childCpu = processor(RUSAGE_CHILDREN);
            if ((turn == 0) == oursFirst) {
                if (!ours()) {
                    state.SkipWithError("export failed");
                    return;
                }
                oursSeconds = seconds(start);
                oursCpu += processor(RUSAGE_SELF) - selfCpu;
            } else {
                if (std::system(theirs.c_str()) != 0) {
                    state.SkipWithError((theirName + " failed").c_str());
                    return;
                }
                theirsSeconds = seconds(start);
                theirsCpu += processor(RUSAGE_CHILDREN) - childCpu;
            }
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursSeconds);
        ratios.push_back(oursSeconds / theirsSeconds);
        oursTotal += oursSeconds;
        theirsTotal += theirsSeconds;
        oursBest = std::min(oursBest, oursSeconds);
        theirsBest = std::min(theirsBest, theirsSeconds);
    }
    const double runs = double(state.iterations());
    state.counters["frames_per_s"] = frames * runs / oursTotal;
    state.counters[theirName + "_ms"] = 1000 * theirsTotal / runs;
    state.counters["ours_over_" + theirName] = oursTotal / theirsTotal;
    state.counters["best_ms"] = 1000 * oursBest;
    state.counters[theirName + "_best_ms"] = 1000 * theirsBest;
    state.counters["best_over_best"] = oursBest / theirsBest;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    state.counters["median_ratio"] =
        ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    state.counters["cpu_ms"] = 1000 * oursCpu / runs;
    state.counters[theirName + "_cpu_ms"] = 1000 * theirsCpu / runs;
    state.counters["cpu_over_" + theirName] = oursCpu / theirsCpu;
}
