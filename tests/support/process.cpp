// Child processes by fork and exec, so that the test never changes its own directory.
#include "process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drains both descriptors until each reaches its end.
void collect(int out_fd, int err_fd, RunResult &result) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[4096];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                // End of file, or EIO once a pseudo-terminal's child side is closed.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

} // namespace

RunResult run_program(const std::string &path, const std::string &directory,
                      const RunOptions &options) {
    RunResult result;
    int out_pipe[2], err_pipe[2];
    int terminal_side = -1;
    if (options.terminal) {
        if (openpty(&out_pipe[0], &terminal_side, nullptr, nullptr, nullptr) != 0)
            return result;
        out_pipe[1] = terminal_side;
    } else if (pipe(out_pipe) != 0) {
        return result;
    }
    if (pipe(err_pipe) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        if (options.terminal)
            setsid();
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        const int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        umask(static_cast<mode_t>(options.umask_bits));
        if (options.file_size_limit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    collect(out_pipe[0], err_pipe[0], result);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string make_temporary_directory() {
    char pattern[] = "/tmp/masugen-e2e-XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "";
}

void remove_tree(const std::string &directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
