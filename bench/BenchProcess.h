#pragma once

// A child process timed, for the benchmarks that run programs beside ours.

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/// How a process ran: its wall time, its peak resident memory and whether it ended well.
struct ProcessRun {
    double ms = 0;
    double peakMb = 0;
    bool ok = false;
};

/// Runs `argv` with its standard output thrown away (its errors shown) and waits for it.
inline ProcessRun runProcess(const std::vector<std::string>& argv)
{
    std::fflush(stdout); // or the child would write what is still buffered
    std::fflush(stderr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ProcessRun run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
