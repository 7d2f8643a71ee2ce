#pragma once
// The process's memory as the system counts it (resident set), for the run statistics and the
// benchmarks. Zero where the system does not say (no /proc).
#include <cstdint>

namespace cr {

struct ProcessMemory {
    std::int64_t residentBytes = 0;      // now
    std::int64_t peakResidentBytes = 0;  // the most since the process started
};

ProcessMemory readProcessMemory();

}  // namespace cr
