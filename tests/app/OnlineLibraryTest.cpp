// libcurl is opened only for --server: a machine where it cannot be loaded
// plays the game, and --server there says so in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(OnlineLibrary, WithoutALoadableLibcurlTheGamePlaysAndServerSaysWhyInOneLine) {
    const std::string dir = ::testing::TempDir() + "/jv_nocurl_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // Found first on the library path, and no library at all.
    std::ofstream(dir + "/libcurl.so.4").put('\0');
    struct Case {
        const char* args;
        const char* said;  // the start of standard error; "" for nothing
    } cases[] = {
        {"", ""},
        {" --server http://127.0.0.1:9", "jovarin: --server http://127.0.0.1:9: the online boards are off: cannot load libcurl ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string err = dir + "/err.txt";
        const std::string cmd = "LD_LIBRARY_PATH=" + dir + " " + JOVARIN_BINARY + " --headless --frames 20" + c.args +
                                " >/dev/null 2>" + err;
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
        const std::string said = slurp(err);
        EXPECT_EQ(said.substr(0, std::string(c.said).size()), c.said) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), *c.said ? 1 : 0) << said;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
