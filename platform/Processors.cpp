/*
 * Counts the processors the process may use: the CPUs in its affinity mask, or the reported
 * hardware concurrency when that count is 0, capped by the CPU quota of its cgroup v2 control
 * group rounded up, and never less than 1.
 */
#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The whole processors the quota of the process's own control group gives
// (rounded up); 0 when it sets none or cannot be read.
unsigned QuotaProcessors()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(groups, line)) {
        // Only the unified-hierarchy line "0::path" counts, and the last such line wins; without
        // one the result is 0.
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    }
    if (group.empty())
        return 0;
    std::ifstream limit("/sys/fs/cgroup" + group + "/cpu.max");
    std::string quota;
    long long period = 0;
    // cpu.max holds the quota and the period, with "max" meaning no limit; for example, "150000
    // 100000" gives 2 processors.
    if (!(limit >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    try {
        const long long time = std::stoll(quota);
        return time > 0 ? static_cast<unsigned>((time + period - 1) / period) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

unsigned UsableProcessors()
{
    unsigned processors = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    // PID 0 asks for the mask of the calling thread.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        processors = static_cast<unsigned>(CPU_COUNT(&set));
    if (processors == 0)
        processors = std::thread::hardware_concurrency();
    if (const unsigned quota = QuotaProcessors(); quota > 0)
        processors = processors == 0 ? quota : std::min(processors, quota);
    // Gives 1 even when every source above reports nothing.
    return std::max(1u, processors);
}
