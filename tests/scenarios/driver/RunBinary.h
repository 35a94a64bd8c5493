// Runs of the built binary for the driver tests: its exit code and output, and
// the few reads of a state dump line they need.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace run_binary {

struct Result {
    int code = -1;
    std::string out, err;
};

// A scratch file named after the running test.
inline std::string tempPath(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info->name();  // "Name/param" for a parameterised test
    for (char& c : test)
        if (c == '/') c = '_';
    return ::testing::TempDir() + "/" + test + "_" + name;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// How long one run may take before it counts as hung (and is killed): far
// above what any run takes on a busy machine.
inline constexpr int kRunLimitSeconds = 300;

// The binary run with args (a shell command line), its output kept apart.
inline Result jovarin(const std::string& args) {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string cmd = "timeout -k 10 " + std::to_string(kRunLimitSeconds) + " " +
                      std::string(JOVARIN_BINARY) + " " + args + " >" + out + " 2>" + err;
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r.code == 124 || r.code == 137)
        ADD_FAILURE() << "jovarin " << args << ": still running after " << kRunLimitSeconds << " s, killed";
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// The non-empty lines of a text.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) v.push_back(l);
    return v;
}

// The value of a top-level number or string field of one dump line.
inline std::string field(const std::string& json, const std::string& key) {
    std::smatch m;
    std::regex re("\"" + key + "\":(\"[^\"]*\"|-?[0-9]+|true|false|\\[[^\\]]*\\])");
    if (!std::regex_search(json, m, re)) return "";
    return m[1];
}

}  // namespace run_binary
