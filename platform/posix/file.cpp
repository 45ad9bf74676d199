// Replacement of a file by writing beside it and renaming, on POSIX calls.
#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"

namespace {
constexpr size_t PATH_CAPACITY = 4096;
constexpr char TEMPORARY_SUFFIX[] = ".XXXXXX";

// The mode a plain create would give: 0666 less the umask. umask can only be
// read by setting it, so it is put straight back; no thread creates files.
mode_t plain_create_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Writes all of the bytes, going on after a partial write; 0 or errno.
int write_all(int descriptor, const char *bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

// Fills the new file, gives it its mode, flushes it to disk and closes it:
// 0 or the errno of the first step that failed.
int fill(int descriptor, std::string_view text) {
    int error = write_all(descriptor, text.data(), text.size());
    if (error == 0 && fchmod(descriptor, plain_create_mode()) != 0)
        error = errno;
    if (error == 0 && fsync(descriptor) != 0)
        error = errno;
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

// Reports "what name: reason", removing the new file when there is one.
bool fail(const char *what, const char *name, const char *temporary, int error) {
    if (temporary != nullptr)
        unlink(temporary);
    char line[PATH_CAPACITY + 64];
    std::snprintf(line, sizeof line, "%s %s", what, name);
    report_error(line, error);
    return false;
}
} // namespace

bool replace_file(const char *name, std::string_view text) {
    char temporary[PATH_CAPACITY];
    if (std::strlen(name) + sizeof TEMPORARY_SUFFIX > sizeof temporary)
        return fail("cannot create a new file for", name, nullptr, ENAMETOOLONG);
    std::snprintf(temporary, sizeof temporary, "%s%s", name, TEMPORARY_SUFFIX);
    const int descriptor = mkstemp(temporary);
    if (descriptor < 0)
        return fail("cannot create a new file for", name, nullptr, errno);
    const int error = fill(descriptor, text);
    if (error != 0)
        return fail("cannot write", name, temporary, error);
    if (std::rename(temporary, name) != 0)
        return fail("cannot replace", name, temporary, errno);
    return true;
}
