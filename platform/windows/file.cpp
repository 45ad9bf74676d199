// Replacement of a file by writing beside it and swapping it in, on Win32 calls.
#include "platform/file.h"

#include <cstdio>
#include <cstring>
#include <windows.h>

#include "platform/console.h"

namespace {
constexpr size_t PATH_CAPACITY = MAX_PATH;
constexpr size_t CHUNK_CAPACITY = 4096;
constexpr int NAME_ATTEMPTS = 100; // tries at a temporary name nobody else took

// Reports "what name: reason", removing the new file when there is one.
bool fail(const char *what, const char *name, const wchar_t *temporary, DWORD error) {
    if (temporary != nullptr)
        DeleteFileW(temporary);
    char line[PATH_CAPACITY + 64];
    std::snprintf(line, sizeof line, "%s %s", what, name);
    report_error(line, static_cast<int>(error));
    return false;
}

// Writes the text with each '\n' as "\r\n", in chunks; 0 or the system's code.
DWORD write_text(HANDLE file, std::string_view text) {
    char chunk[CHUNK_CAPACITY];
    size_t at = 0;
    while (at < text.size()) {
        DWORD size = 0;
        // Leaves room for a line end's two bytes.
        while (at < text.size() && size + 2 <= sizeof chunk) {
            if (text[at] == '\n')
                chunk[size++] = '\r';
            chunk[size++] = text[at++];
        }
        DWORD written = 0;
        for (DWORD done = 0; done < size; done += written) {
            if (!WriteFile(file, chunk + done, size - done, &written, nullptr))
                return GetLastError();
        }
    }
    return 0;
}

// Creates a new file name.XXXXXXXX beside name, writing its name to
// temporary; INVALID_HANDLE_VALUE, with the system's code in error, when none
// could be made.
HANDLE create_beside(const wchar_t *name, wchar_t *temporary, DWORD &error) {
    DWORD stamp = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt, stamp = stamp * 69069u + 1) {
        if (std::swprintf(temporary, PATH_CAPACITY, L"%ls.%08lx", name,
                          static_cast<unsigned long>(stamp)) < 0) {
            error = ERROR_FILENAME_EXCED_RANGE;
            return INVALID_HANDLE_VALUE;
        }
        const HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Puts the new file in place of name in one step: over an existing file with
// ReplaceFileW, which keeps that file's attributes and security; by a
// flushed rename otherwise. 0 or the system's code; old_gone tells whether
// ReplaceFileW moved the earlier file away before it failed.
DWORD put_in_place(const wchar_t *temporary, const wchar_t *name, bool exists, bool &old_gone) {
    if (exists) {
        if (ReplaceFileW(name, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr))
            return 0;
        const DWORD error = GetLastError();
        // Gone since it was looked at, or moved away by ReplaceFileW before it
        // failed to move the new file in: either way the new file must go in
        // by name, or the user would be left with neither.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            return error;
        old_gone = error != ERROR_FILE_NOT_FOUND;
    }
    if (MoveFileExW(temporary, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError();
}
} // namespace

bool replace_file(const char *name, std::string_view text) {
    wchar_t given_name[PATH_CAPACITY];
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, given_name, PATH_CAPACITY) == 0)
        return fail("cannot create a new file for", name, nullptr, GetLastError());
    // The full path: Wine's ReplaceFileW takes no relative names.
    wchar_t wide_name[PATH_CAPACITY];
    const DWORD length = GetFullPathNameW(given_name, PATH_CAPACITY, wide_name, nullptr);
    if (length == 0 || length >= PATH_CAPACITY)
        return fail("cannot create a new file for", name, nullptr,
                    length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    // Refused here with the code Windows gives, not left to the replacing
    // call: Wine's calls, unlike Windows', would replace a read-only file or
    // an empty directory.
    const DWORD attributes = GetFileAttributesW(wide_name);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return fail("cannot write", name, nullptr, ERROR_ACCESS_DENIED);

    wchar_t temporary[PATH_CAPACITY];
    DWORD error = 0;
    const HANDLE file = create_beside(wide_name, temporary, error);
    if (file == INVALID_HANDLE_VALUE)
        return fail("cannot create a new file for", name, nullptr, error);
    error = write_text(file, text);
    if (error == 0 && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == 0)
        error = GetLastError();
    if (error != 0)
        return fail("cannot write", name, temporary, error);
    bool old_gone = false;
    error = put_in_place(temporary, wide_name, exists, old_gone);
    // With the earlier file already moved away, the new one is all there is:
    // it stays under its temporary name rather than be deleted.
    if (error != 0)
        return fail("cannot replace", name, old_gone ? nullptr : temporary, error);
    return true;
}
