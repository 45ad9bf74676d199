// Replacement of a file by writing beside it and renaming, on POSIX calls.
// Toward the user's file it behaves as opening it for writing would: links
// are followed, the mode and owner stay, and a file the user may not write
// is refused.
#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/posix/write_all.h"

namespace {
constexpr size_t PATH_CAPACITY = 4096;
constexpr char TEMPORARY_SUFFIX[] = ".XXXXXX";
constexpr int MAX_LINKS = 40; // as the kernel's own limit on a chain of links
constexpr mode_t PERMISSION_BITS = 0777;

// What a plain open for writing would meet at the end of the links.
struct Target {
    char path[PATH_CAPACITY]; // the file the links lead to, which may not exist yet
    bool exists;
    bool regular;
    struct stat status; // of the existing file
};

// The mode a plain create would give: 0666 less the umask. umask can only be
// read by setting it, so it is put straight back; no thread creates files.
mode_t plain_create_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Follows name through any chain of symbolic links to the file they lead to,
// existing or not; a relative link is read from its own directory. 0 or errno.
int follow_links(const char *name, char path[PATH_CAPACITY]) {
    if (std::strlen(name) >= PATH_CAPACITY)
        return ENAMETOOLONG;
    std::strcpy(path, name);
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        char link[PATH_CAPACITY];
        const ssize_t length = readlink(path, link, sizeof link);
        // Not a link, or nothing there: the open that follows says which.
        if (length < 0)
            return 0;
        if (static_cast<size_t>(length) == sizeof link)
            return ENAMETOOLONG;
        link[length] = '\0';
        const char *slash = std::strrchr(path, '/');
        const size_t directory =
            link[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
        if (directory + static_cast<size_t>(length) >= PATH_CAPACITY)
            return ENAMETOOLONG;
        std::memcpy(path + directory, link, static_cast<size_t>(length) + 1);
    }
    return ELOOP;
}

// Finds the target and checks that the running user could open it for
// writing, without truncating it: the rename alone would need only the
// directory's permission. 0 or errno.
int find_target(const char *name, Target &target) {
    const int error = follow_links(name, target.path);
    if (error != 0)
        return error;
    // Non-blocking, so that a pipe nobody reads fails at once instead of hanging.
    const int descriptor = open(target.path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        target.exists = false;
        target.regular = false;
        return errno == ENOENT ? 0 : errno;
    }
    target.exists = true;
    const int status_error = fstat(descriptor, &target.status) == 0 ? 0 : errno;
    target.regular = status_error == 0 && S_ISREG(target.status.st_mode);
    close(descriptor);
    return status_error;
}

// A device or a pipe cannot be replaced by a file: it takes the text as a
// plain open and write would give it. 0 or errno.
int write_in_place(const char *path, std::string_view text) {
    const int descriptor = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int flags = fcntl(descriptor, F_GETFL);
    int error = flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
    if (error == 0)
        error = write_all(descriptor, text.data(), text.size());
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

// Gives the new file the owner, group and mode of the file it replaces, or
// those of a plain create. Owner and group are kept as far as the system lets
// this process set them (all of it as root, the group for one of the user's
// own groups); where it does not, the new file stays the running user's, as
// a refused change is no failure of the write. 0 or errno.
int take_over_attributes(int descriptor, const Target &target) {
    if (!target.exists)
        return fchmod(descriptor, plain_create_mode()) == 0 ? 0 : errno;
    // Ownership first: a change of owner may clear mode bits.
    if (fchown(descriptor, target.status.st_uid, target.status.st_gid) != 0) {
        // Not allowed to give the file away: the group at least, if it is the user's.
        const int ignored = fchown(descriptor, static_cast<uid_t>(-1), target.status.st_gid);
        (void)ignored;
    }
    return fchmod(descriptor, target.status.st_mode & PERMISSION_BITS) == 0 ? 0 : errno;
}

// Fills the new file, gives it its attributes, flushes it to disk and closes
// it: 0 or the errno of the first step that failed.
int fill(int descriptor, const Target &target, std::string_view text) {
    int error = write_all(descriptor, text.data(), text.size());
    if (error == 0)
        error = take_over_attributes(descriptor, target);
    if (error == 0 && fsync(descriptor) != 0)
        error = errno;
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

// Reports "cannot write name: reason", removing the new file when there is one.
bool fail(const char *name, const char *temporary, int error) {
    if (temporary != nullptr)
        unlink(temporary);
    char line[PATH_CAPACITY + 64];
    std::snprintf(line, sizeof line, "cannot write %s", name);
    report_error(line, error);
    return false;
}
} // namespace

bool replace_file(const char *name, std::string_view text) {
    Target target{};
    int error = find_target(name, target);
    if (error != 0)
        return fail(name, nullptr, error);
    if (target.exists && !target.regular) {
        error = write_in_place(target.path, text);
        return error == 0 || fail(name, nullptr, error);
    }
    // The new file goes beside the target, in its own directory, so that the
    // rename puts it in place in one step.
    char temporary[PATH_CAPACITY];
    if (std::strlen(target.path) + sizeof TEMPORARY_SUFFIX > sizeof temporary)
        return fail(name, nullptr, ENAMETOOLONG);
    std::snprintf(temporary, sizeof temporary, "%s%s", target.path, TEMPORARY_SUFFIX);
    const int descriptor = mkstemp(temporary);
    if (descriptor < 0)
        return fail(name, nullptr, errno);
    error = fill(descriptor, target, text);
    if (error != 0)
        return fail(name, temporary, error);
    if (std::rename(temporary, target.path) != 0)
        return fail(name, temporary, errno);
    return true;
}
