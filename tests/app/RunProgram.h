#pragma once
// Runs the game program (MV_GAME_PROGRAM) as a child process, without a shell, with one of its output
// streams captured.

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProgramRun {
    int status = -1; // the exit code; -1 when it did not exit normally
    std::string output;
};

// `stream` is the child's descriptor to capture: 1 (stdout) or 2 (stderr).
inline ProgramRun runProgram(std::vector<std::string> args, int stream) {
    args.insert(args.begin(), MV_GAME_PROGRAM);
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], stream);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
