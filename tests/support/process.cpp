// The parts of the test harness that are the same on every platform.
#include "process.h"

#include <fstream>
#include <sstream>

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
