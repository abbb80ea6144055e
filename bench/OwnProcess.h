// Runs this benchmark program again in a process of its own, so that a measurement starts from a fresh
// heap and is not flattered by what earlier runs left the allocator holding. The new process gets every
// argument of this one, then the extra ones; the lines it prints in the form "OWN <name> <ns>" are
// collected by name, and every other line of its output is shown as it is.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace bench {

inline std::string Quoted(const char* arg) {
    std::string quoted(1, '\'');
    for (; *arg; ++arg) {
        if (*arg == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(*arg);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// The times, in nanoseconds, that the new process reported; empty when it could not be run.
inline std::map<std::string, double> RunInOwnProcess(int argc, char** argv, const std::string& extra) {
    std::map<std::string, double> times;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return times;
    }
    self[length] = '\0';
    std::string command = Quoted(self);
    for (int i = 1; i < argc; ++i) {
        command.push_back(' ');
        command.append(Quoted(argv[i]));
    }
    command.push_back(' ');
    command.append(extra);  // after the caller's arguments, so that its filter is the one that holds
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
        return times;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        char name[512];
        double ns = 0;
        const char* own = std::strstr(line, "OWN ");  // after whatever colour codes the console left
        if (own && std::sscanf(own, "OWN %511s %lf", name, &ns) == 2) {
            times[name] = ns;
        } else {
            std::fputs(line, stdout);
        }
    }
    pclose(out);
    return times;
}

// One goal line of the summary: the name, the measured ratio and the goal it is held against.
inline void PrintSummary(const char* name, double ratio, const char* goal) {
    if (ratio > 0) {
        std::printf("SUMMARY %s: %.2f (%s)\n", name, ratio, goal);
    } else {
        std::printf("SUMMARY %s: n/a (%s)\n", name, goal);
    }
}

}  // namespace bench
