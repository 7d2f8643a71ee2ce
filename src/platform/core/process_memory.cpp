/*
 * Reads the resident set figures from the text of /proc/self/status, giving zeros when it cannot
 * be opened.
 */
#include "platform/core/process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace cr {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::int64_t statusKilobytes(const std::string& text, const std::string& name) {
    // The newline and colon tie the match to a whole field name; those two characters are the 2
    // skipped below.
    const std::size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos) return 0;
    std::istringstream line(text.substr(at + name.size() + 2));
    std::int64_t kilobytes = 0;
    return (line >> kilobytes) ? kilobytes * 1024 : 0;
}

}  // namespace

ProcessMemory readProcessMemory() {
    std::ifstream file("/proc/self/status");
    if (!file) return {};
    std::ostringstream text;
    // The added newline lets a field on the very first line match too.
    text << "\n" << file.rdbuf();
    return {statusKilobytes(text.str(), "VmRSS"), statusKilobytes(text.str(), "VmHWM")};
}

}  // namespace cr
