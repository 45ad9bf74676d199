// Child processes by CreateProcessW with redirected handles, so that the test
// never changes its own directory; what Windows programs print.
#include "process.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <windows.h>

namespace {

// Reads the pipe until every writer has closed it.
void drain(HANDLE pipe, std::string &sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        sink.append(buffer, got);
}

// A pipe whose writing end the child inherits.
bool make_pipe(HANDLE &reading, HANDLE &writing) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&reading, &writing, &inherited, 0))
        return false;
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    return true;
}

} // namespace

const std::string LINE_END = "\r\n";
const std::string EXECUTABLE_SUFFIX = ".exe";
// Windows says "Access is denied.", Wine "Access denied.".
const std::string DIRECTORY_IN_THE_WAY_MESSAGE = "cannot write a.csv: Access";
const std::string READ_ONLY_FILE_MESSAGE = "cannot write a.csv: Access";
const bool THREAD_START_ALLOCATES = false;

RunResult run_program(const std::string &path, const std::string &directory, const RunOptions &) {
    RunResult result;
    HANDLE out_read, out_write, err_read, err_write;
    if (!make_pipe(out_read, out_write))
        return result;
    if (!make_pipe(err_read, err_write)) {
        CloseHandle(out_read);
        CloseHandle(out_write);
        return result;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE null_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    const std::wstring program = std::filesystem::path(path).make_preferred().wstring();
    std::wstring command_line = L"\"" + program + L"\"";
    const std::wstring folder = std::filesystem::path(directory).wstring();
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, folder.c_str(), &startup, &child);
    const DWORD start_error = GetLastError();
    // The child holds its own copies now; ours would keep the pipes from ending.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(null_input);
    if (started) {
        std::thread errors(drain, err_read, std::ref(result.err));
        drain(out_read, result.out);
        errors.join();
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(child.hProcess, &code))
            result.exit_status = static_cast<int>(code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    } else {
        result.err = "harness: cannot start " + path + ": error " + std::to_string(start_error);
    }
    CloseHandle(out_read);
    CloseHandle(err_read);
    return result;
}

std::string make_temporary_directory() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    DWORD stamp = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt, stamp = stamp * 69069u + 1) {
        char name[32];
        std::snprintf(name, sizeof name, "masugen-e2e-%08lx", static_cast<unsigned long>(stamp));
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error))
            return (base / name).string();
    }
    return "";
}

void remove_tree(const std::string &directory) {
    std::error_code ignored;
    // Windows refuses to delete a read-only file: make every one writable first.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(directory, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(directory, ignored);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
