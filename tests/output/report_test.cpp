// The bytes of "a.csv" and of the console report.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "output/report.h"
#include "slot_fixture.h"

namespace {

const std::string TIME_TAKEN = "\x90\x94\x93\xc6\x82\xf0\x89\xf0\x82\xad\x82\xcc\x82\xc9"
                               "\x82\xa9\x82\xa9\x82\xc1\x82\xbd\x8e\x9e\x8a\xd4\x82\xcd";
const std::string SECONDS = "\x95\x62\x82\xc5\x82\xb7\x81\x42";
const std::string PROJECT_END = "\x83\x76\x83\x8d\x83\x57\x83\x46\x83\x4e\x83\x67\x8f\x49\x97\xb9";

// Runs each test in a fresh directory of its own; the test process is single-threaded here.
class ReportTest : public SlotTest {
  protected:
    void SetUp() override {
        SlotTest::SetUp();
        char pattern[] = "/tmp/masugen-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::remove((directory + "/a.csv").c_str());
        rmdir(directory.c_str());
        SlotTest::TearDown();
    }
    static std::string file_bytes(const std::string &name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string directory, previous;
};

TEST_F(ReportTest, WritesPuzzleThenSolutionOneValuePerLine) {
    constexpr int8_t W = 21;
    load(puzzle_grid[W], sudoku::parse(sudoku::UNIQUE_PUZZLE));
    load(solution_grid[W], sudoku::parse(sudoku::UNIQUE_SOLUTION));
    load(puzzle_grid[W - 1], sudoku::parse(sudoku::UNIQUE_SOLUTION));
    EXPECT_TRUE(write_result_file(W));
    std::string expected;
    for (char cell : std::string(sudoku::UNIQUE_PUZZLE) + std::string(sudoku::UNIQUE_SOLUTION))
        expected += std::string(1, cell == '.' ? '0' : cell) + ",\n";
    EXPECT_EQ(file_bytes("a.csv"), expected);
}

TEST_F(ReportTest, ReplacesAnEarlierFile) {
    { std::ofstream("a.csv") << "an earlier puzzle that is much longer than one line\n"; }
    write_result_file(0);
    const std::string bytes = file_bytes("a.csv");
    EXPECT_EQ(bytes.size(), 162u * 3u);
    EXPECT_EQ(bytes.substr(0, 6), "0,\n0,\n");
}

TEST_F(ReportTest, FailureIsReportedAndLeavesNoNewFile) {
    ASSERT_EQ(mkdir("a.csv", 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_result_file(0));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("cannot write a.csv: Is a directory"), std::string::npos) << message;
    EXPECT_EQ(rmdir("a.csv"), 0) << "a.csv is still an empty directory";
    EXPECT_EQ(rmdir(directory.c_str()), 0) << "no new file is left behind";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
}

TEST_F(ReportTest, PrintsSecondsInDefaultStreamFormat) {
    struct Case {
        double seconds;
        const char *shown;
    };
    const Case cases[] = {{1.234, "1.234"}, {60.0, "60"},          {0.25, "0.25"},
                          {0.0, "0"},       {12.34567, "12.3457"}, {1234567.0, "1.23457e+06"}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.shown);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(print_report(test.seconds));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  TIME_TAKEN + test.shown + SECONDS + "\n" + PROJECT_END + "\n");
    }
}

} // namespace
