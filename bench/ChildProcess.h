#pragma once
// What the benchmarks that start the program as a child process share: an
// environment that keeps the child off the user's files, and the spawn.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace kbbench {

// This process's environment with the home and XDG folders moved into
// scratch, Qt's platform left to the display, and the first-frame report
// (cad/ui/FirstFrameReport.h) switched on or off.
inline std::vector<std::string> ChildEnvironment(const std::filesystem::path& scratch, bool reportFirstFrame)
{
    namespace fs = std::filesystem;
    const std::array<std::pair<const char*, fs::path>, 5> moved = {{{"HOME", scratch / "home"},
                                                                    {"XDG_DATA_HOME", scratch / "data"},
                                                                    {"XDG_CONFIG_HOME", scratch / "config"},
                                                                    {"XDG_CACHE_HOME", scratch / "cache"},
                                                                    {"XDG_RUNTIME_DIR", scratch / "run"}}};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = name == "QT_QPA_PLATFORM" || name == "KB_FIRST_FRAME_EXIT" ||
                              std::any_of(moved.begin(), moved.end(), [&](const auto& m) { return name == m.first; });
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, folder] : moved) {
        fs::create_directories(folder);
        env.push_back(std::string(name) + "=" + folder.string());
    }
    fs::permissions(scratch / "run", fs::perms::owner_all, fs::perm_options::replace);
    if (reportFirstFrame)
        env.push_back("KB_FIRST_FRAME_EXIT=1");
    return env;
}

// Starts program with args and env, its standard output to outFd (or left
// as this process's for -1) and its standard error to the file log; the
// child's id, or -1 (told on standard error) when it could not start.
inline pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, int outFd, const std::filesystem::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        return -1;
    }
    return pid;
}

} // namespace kbbench
