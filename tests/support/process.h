// Runs a program in a child process, in a directory of its own, and collects
// what it printed and how it ended.
#pragma once

#include <string>

struct RunOptions {
    long file_size_limit = -1; // bytes the child may write to a file; -1 for no limit
    int umask_bits = 022;
    bool terminal = false; // standard output is a pseudo-terminal instead of a pipe
};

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
