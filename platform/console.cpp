// Console output through the C library: iconv for the terminal, plain bytes otherwise.
#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <iostream>
#include <unistd.h>

std::string shift_jis_to_utf8(std::string_view shift_jis) {
    const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(shift_jis);
    // A two-byte Shift_JIS character never takes more than three UTF-8 bytes.
    std::string utf8(shift_jis.size() * 2, '\0');
    std::string input(shift_jis);
    char *in = input.data();
    size_t in_left = input.size();
    char *out = utf8.data();
    size_t out_left = utf8.size();
    const bool converted =
        iconv(converter, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1);
    iconv_close(converter);
    if (!converted)
        return std::string(shift_jis);
    utf8.resize(utf8.size() - out_left);
    return utf8;
}

void write_console_line(std::string_view shift_jis) {
    if (isatty(STDOUT_FILENO)) {
        const std::string utf8 = shift_jis_to_utf8(shift_jis);
        std::cout.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    } else {
        std::cout.write(shift_jis.data(), static_cast<std::streamsize>(shift_jis.size()));
    }
    std::cout << std::endl;
}

void report_error(std::string_view what, int error_number) {
    // A fixed buffer, not a string: this also reports running out of memory.
    char line[1024];
    const int length =
        error_number != 0
            ? std::snprintf(line, sizeof line, "%s: %.*s: %s\n", program_invocation_short_name,
                            static_cast<int>(what.size()), what.data(), std::strerror(error_number))
            : std::snprintf(line, sizeof line, "%s: %.*s\n", program_invocation_short_name,
                            static_cast<int>(what.size()), what.data());
    if (length <= 0)
        return;
    // One write, so that a message from a worker thread is never interleaved.
    const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
    const ssize_t ignored = write(STDERR_FILENO, line, size);
    (void)ignored;
}

void exit_with_error(std::string_view what) {
    report_error(what);
    // _Exit, not exit: other workers are still running, and destroying the
    // program's statics under them would be a race.
    std::_Exit(EXIT_FAILURE);
}
