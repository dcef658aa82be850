// Small pieces every benchmark program shares: figures from samples, text
// formatting and the machine's CPU times.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The q-quantile by rank (the median of an even count is the mean of the
// middle two); NAN for no samples.
inline double benchPercentile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    if (q == 0.5) return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    size_t rank = size_t(std::ceil(q * double(n)));
    return v[std::min(n, std::max<size_t>(rank, 1)) - 1];
}

struct BenchSummary {
    size_t n = 0;
    double median = NAN, p99 = NAN, max = NAN;
};

inline BenchSummary benchSummary(const std::vector<double>& v) {
    BenchSummary s;
    s.n = v.size();
    if (v.empty()) return s;
    s.median = benchPercentile(v, 0.5);
    s.p99 = benchPercentile(v, 0.99);
    s.max = *std::max_element(v.begin(), v.end());
    return s;
}

inline std::string benchFmt(const char* format, double v) {
    if (std::isnan(v)) return "-";
    char buf[96];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

// CPU time, user and system, of a running process in seconds.
inline double benchCpuSeconds(pid_t pid) {
    clockid_t id;
    timespec ts;
    if (pid > 0 && clock_getcpuclockid(pid, &id) == 0 && clock_gettime(id, &ts) == 0)
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    return NAN;
}

// CPU time of the whole machine, summed over the cores, in seconds since
// boot: busy (user, nice, system, interrupts) and steal (taken by the host
// from this virtual machine).
struct BenchMachineTimes {
    double busy = NAN, steal = NAN;
};

inline BenchMachineTimes benchMachineTimes() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    double f[8] = {};
    in >> cpu;
    for (double& x : f) in >> x;
    BenchMachineTimes t;
    if (cpu != "cpu") return t;
    double tick = double(sysconf(_SC_CLK_TCK));
    t.busy = (f[0] + f[1] + f[2] + f[5] + f[6]) / tick;
    t.steal = f[7] / tick;
    return t;
}
