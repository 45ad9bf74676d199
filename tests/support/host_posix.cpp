// Test set-up on POSIX systems: owners by number, named pipes.
#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr Owner NOBODY{65534, 65534}; // the user and group "nobody" on Linux
}

const char *posix_setup_missing() {
    return nullptr;
}

bool running_as_root() {
    return geteuid() == 0;
}

Owner owner_of(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {};
    return {status.st_uid, status.st_gid};
}

Owner own_owner() {
    return {geteuid(), getegid()};
}

bool set_owner(const std::string &path, Owner owner) {
    return lchown(path.c_str(), owner.user, owner.group) == 0;
}

Owner unprivileged_owner() {
    return running_as_root() ? NOBODY : own_owner();
}

bool make_fifo(const std::string &path) {
    return mkfifo(path.c_str(), 0644) == 0;
}

int open_fifo_reader(const std::string &path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK);
}

std::string drain_fifo(int reader) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    close(reader);
    return bytes;
}

std::FILE *temporary_file() {
    return std::tmpfile();
}
