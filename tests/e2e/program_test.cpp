// Runs the real programs in fresh directories and judges what they leave.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "process.h"
#include "sudoku.h"

namespace {

const std::string TIME_TAKEN = "\x90\x94\x93\xc6\x82\xf0\x89\xf0\x82\xad\x82\xcc\x82\xc9"
                               "\x82\xa9\x82\xa9\x82\xc1\x82\xbd\x8e\x9e\x8a\xd4\x82\xcd";
const std::string SECONDS = "\x95\x62\x82\xc5\x82\xb7\x81\x42";
const std::string PROJECT_END = "\x83\x76\x83\x8d\x83\x57\x83\x46\x83\x4e\x83\x67\x8f\x49\x97\xb9";

std::string program(const std::string &name) {
    return std::string(MASUGEN_BIN_DIR) + "/" + name;
}
// The builds whose thread starts or allocations are made to fail.
std::string failing_program(const std::string &name) {
    return std::string(MASUGEN_FAILING_BIN_DIR) + "/" + name;
}

std::vector<int> given_counts() {
    std::vector<int> counts;
    std::istringstream list(MASUGEN_E2E_GIVEN_COUNTS);
    for (std::string item; std::getline(list, item, ',');)
        counts.push_back(std::stoi(item));
    return counts;
}

// A fresh directory per test, removed afterwards.
class InDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        directory = make_temporary_directory();
        ASSERT_FALSE(directory.empty());
    }
    void TearDown() override { remove_tree(directory); }
    std::string file(const std::string &name) const { return directory + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::string directory;
};

// The puzzle and solution of "a.csv", which must be 162 lines of "%d,\n".
struct ResultFile {
    sudoku::Grid puzzle{}, solution{};
    bool well_formed = false;
};

ResultFile parse_result(const std::string &bytes) {
    ResultFile result;
    std::vector<int> values;
    size_t at = 0;
    while (at < bytes.size()) {
        // One line: an optional minus, digits, a comma, a line feed.
        size_t end = at + (bytes[at] == '-');
        const size_t digits = end;
        while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
            ++end;
        if (end == digits || bytes.compare(end, 2, ",\n") != 0)
            return result;
        values.push_back(std::stoi(bytes.substr(at, end - at)));
        at = end + 2;
    }
    if (values.size() != 162)
        return result;
    std::copy(values.begin(), values.begin() + 81, result.puzzle.begin());
    std::copy(values.begin() + 81, values.end(), result.solution.begin());
    result.well_formed = true;
    return result;
}

// Checks the result of a run with the given count and returns its puzzle.
sudoku::Grid expect_unique_result(const std::string &bytes, int given_count) {
    const ResultFile result = parse_result(bytes);
    EXPECT_TRUE(result.well_formed) << "a.csv is not 162 lines of one value and a comma";
    int givens = 0;
    for (size_t n = 0; n < 81; ++n) {
        if (result.puzzle[n] != 0) {
            ++givens;
            EXPECT_EQ(result.puzzle[n], result.solution[n]) << "given " << n;
        }
    }
    EXPECT_EQ(givens, given_count);
    EXPECT_TRUE(sudoku::is_complete_and_valid(result.solution)) << sudoku::format(result.solution);
    EXPECT_EQ(sudoku::count_solutions(result.puzzle), 1) << sudoku::format(result.puzzle);
    return result.puzzle;
}

// The seconds as the stream prints a double: digits, maybe a fraction, maybe an exponent.
bool is_default_double(const std::string &text) {
    char *end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
           end == text.c_str() + text.size();
}

// Output that is start, then seconds, then tail; false otherwise.
bool matches_report(const std::string &out, const std::string &start, const std::string &tail) {
    return out.size() > start.size() + tail.size() && out.compare(0, start.size(), start) == 0 &&
           out.compare(out.size() - tail.size(), tail.size(), tail) == 0 &&
           is_default_double(out.substr(start.size(), out.size() - start.size() - tail.size()));
}

// The two report lines, byte for byte but for the seconds.
void expect_report(const std::string &out) {
    EXPECT_TRUE(matches_report(out, TIME_TAKEN, SECONDS + "\n" + PROJECT_END + "\n")) << out;
}

class ProgramTest : public InDirectory, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramTest, WritesAUniquePuzzleAndReportsTheTime) {
    const int given_count = GetParam();
    const RunResult run = run_program(program("masugen" + std::to_string(given_count)), directory);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expect_report(run.out);
    expect_unique_result(read_file(file("a.csv")), given_count);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.csv"});
}

INSTANTIATE_TEST_SUITE_P(GivenCounts, ProgramTest, ::testing::ValuesIn(given_counts()),
                         [](const ::testing::TestParamInfo<int> &run) {
                             return "masugen" + std::to_string(run.param);
                         });

class RunsTest : public InDirectory {
  protected:
    const int given_count = given_counts().back();
    const std::string name = "masugen" + std::to_string(given_count);
};

TEST_F(RunsTest, BackToBackRunsGiveDifferentPuzzles) {
    std::vector<sudoku::Grid> puzzles;
    for (int i = 0; i < 3; ++i) {
        const RunResult run = run_program(program(name), directory);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        puzzles.push_back(expect_unique_result(read_file(file("a.csv")), given_count));
    }
    EXPECT_NE(puzzles[0], puzzles[1]);
    EXPECT_NE(puzzles[1], puzzles[2]);
}

TEST_F(RunsTest, TerminalShowsTheTextAsUtf8) {
    RunOptions options;
    options.terminal = true;
    const RunResult run = run_program(program(name), directory, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // A terminal turns each line end into a carriage return and a line feed.
    EXPECT_TRUE(
        matches_report(run.out, "数独を解くのにかかった時間は", "秒です。\r\nプロジェクト終了\r\n"))
        << run.out;
}

TEST_F(RunsTest, NoThreadMeansAnErrorNotAHang) {
    const RunResult run = run_program(failing_program("masugen30_no_threads"), directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("no worker thread could be started"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(entries().empty());
}

TEST_F(RunsTest, WorkersThatStartWinWithoutTheOthers) {
    const RunResult run = run_program(failing_program("masugen30_half_threads"), directory);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    expect_report(run.out);
    expect_unique_result(read_file(file("a.csv")), 30);
}

TEST_F(RunsTest, FailedAllocationIsReportedNotWrittenThrough) {
    const RunResult run = run_program(failing_program("masugen30_no_memory"), directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("cannot allocate"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(entries().empty());
}

// By hand only: every program, SOAK_RUNS times each (50 by default), every
// puzzle judged by the independent counter. Run it with
//   masugen_e2e_tests --gtest_also_run_disabled_tests --gtest_filter='*Soak*'
TEST_F(InDirectory, DISABLED_SoakEveryProgram) {
    const char *runs_setting = std::getenv("SOAK_RUNS");
    const int runs = runs_setting != nullptr ? std::atoi(runs_setting) : 50;
    int total = 0, failed = 0;
    for (int given_count = 24; given_count <= 35; ++given_count) {
        for (int i = 0; i < runs; ++i) {
            const RunResult run =
                run_program(program("masugen" + std::to_string(given_count)), directory);
            const ResultFile result = parse_result(read_file(file("a.csv")));
            int givens = 0;
            for (int value : result.puzzle)
                givens += value != 0;
            const bool good = run.exit_status == 0 && run.err.empty() && result.well_formed &&
                              givens == given_count &&
                              sudoku::is_complete_and_valid(result.solution) &&
                              sudoku::count_solutions(result.puzzle) == 1;
            ++total;
            if (!good) {
                ++failed;
                ADD_FAILURE() << "masugen" << given_count << " run " << i << ": " << run.err;
            }
            remove_tree(file("a.csv"));
        }
    }
    std::printf("soak: %d runs, %d failed\n", total, failed);
}

class ResultFileTest : public RunsTest {};

TEST_F(ResultFileTest, DirectoryInTheWayFailsLoudlyAndIsLeftAlone) {
    ASSERT_EQ(mkdir(file("a.csv").c_str(), 0755), 0);
    { std::ofstream(file("a.csv/inside")) << "kept\n"; }
    const RunResult run = run_program(program(name), directory);
    EXPECT_EQ(run.exit_status, 1);
    expect_report(run.out);
    EXPECT_NE(run.err.find("a.csv"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("directory"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(file("a.csv")));
    EXPECT_EQ(read_file(file("a.csv/inside")), "kept\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.csv"});
}

TEST_F(ResultFileTest, WriteThatFailsPartWayKeepsTheEarlierFile) {
    const std::string earlier = "an earlier puzzle\n";
    { std::ofstream(file("a.csv")) << earlier; }
    for (long limit : {0L, 100L, 485L}) {
        SCOPED_TRACE(limit);
        RunOptions options;
        options.file_size_limit = limit; // the full file is 486 bytes
        const RunResult run = run_program(program(name), directory, options);
        EXPECT_EQ(run.exit_status, 1);
        expect_report(run.out);
        EXPECT_NE(run.err.find("cannot write a.csv: File too large"), std::string::npos) << run.err;
        EXPECT_EQ(read_file(file("a.csv")), earlier);
        EXPECT_EQ(entries(), std::vector<std::string>{"a.csv"});
    }
}

TEST_F(ResultFileTest, NewFileGetsThePlainCreateMode) {
    struct Case {
        int umask_bits;
        std::filesystem::perms mode;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                  perms::others_read},
        {077, perms::owner_read | perms::owner_write},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.umask_bits);
        RunOptions options;
        options.umask_bits = test.umask_bits;
        const RunResult run = run_program(program(name), directory, options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(std::filesystem::status(file("a.csv")).permissions(), test.mode);
        EXPECT_EQ(entries(), std::vector<std::string>{"a.csv"});
    }
}

} // namespace
