// Runs a program in a child process, in a directory of its own, and collects
// what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

// Where the child's standard output goes.
enum class Output {
    PIPE,        // a pipe the harness drains into RunResult::out
    TERMINAL,    // a pseudo-terminal, likewise drained (POSIX)
    FULL_DEVICE, // /dev/full: every write fails with "no space" (POSIX)
    CLOSED,      // no descriptor at all (POSIX)
};

struct RunOptions {
    // Bytes the child may write to a file, -1 for no limit (POSIX). SIGXFSZ is
    // left at its default, as a shell's ulimit leaves it.
    long file_size_limit = -1;
    int umask_bits = 022; // (POSIX)
    Output output = Output::PIPE;
    // Runs the child as unprivileged_owner() (host.h): as root, the child
    // drops to that user before it starts the program.
    bool unprivileged = false;
    std::vector<std::string> environment; // "NAME=value" added to the child's environment
    std::vector<std::string> arguments;   // passed after the program's name
    std::string input_file;               // read as standard input; /dev/null when empty
};

// Status the harness's child exits with when it could not set itself up or
// start the program; its reason is then on RunResult::err.
constexpr int HARNESS_FAILED = 127;

struct RunResult {
    int exit_status = -1; // -1 unless the child exited normally
    int signal = 0;       // the signal that ended it, if any
    std::string out, err;
};

RunResult run_program(const std::string &path, const std::string &directory,
                      const RunOptions &options = {});

// A fresh, empty directory under /tmp; removed with its files by remove_tree.
std::string make_temporary_directory();
void remove_tree(const std::string &directory);
std::string read_file(const std::string &path);
