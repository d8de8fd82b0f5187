// ruv-fly run in the test's own process, in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fly.h"

namespace ruv_test {

struct FlyResult {
    int status;
    std::string out, err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class FlyFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("ruv_fly_") + test->test_suite_name() + "_" + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // And one of its own per run: two runs of a suite at once (two
        // builds, or two people on one machine) must not share a folder.
        name += "_" + std::to_string(std::random_device{}());
        folder_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Runs ruv-fly; "{dir}" in an argument stands for the test's folder.
    FlyResult Run(std::vector<std::string> args) const {
        std::vector<const char*> argv{"ruv-fly"};
        for (std::string& arg : args) {
            for (std::size_t at; (at = arg.find("{dir}")) != std::string::npos;) arg.replace(at, 5, folder_.string());
            argv.push_back(arg.c_str());
        }
        std::ostringstream out, err;
        const int status = ruv_fly::RunFly(static_cast<int>(argv.size()), argv.data(), out, err);
        return {status, out.str(), err.str()};
    }

    // Names of the files in the test's folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path folder_;
};

}  // namespace ruv_test
