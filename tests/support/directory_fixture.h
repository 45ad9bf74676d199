// A fixture whose every test runs in a fresh temporary directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "process.h"

class TemporaryDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory = make_temporary_directory();
        ASSERT_FALSE(directory.empty());
    }
    void TearDown() override { remove_tree(directory); }
    std::string file(const std::string &name) const { return directory + "/" + name; }
    std::string directory;
};
