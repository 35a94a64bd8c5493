// Paths on the command line: a bad one fails at start with one line naming it
// and why (exit 2); a file that could not be written by the end fails the run
// (exit 1).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// code is the exit status, or -1 when the command did not exit normally.
struct Result {
    int code;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Per test and process: other runs of the suite may share the folder.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "/jv_paths_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + name;
}

// Runs the program through the shell and waits for it. args is pasted in unquoted, so it splits at
// spaces and its paths must hold none. Both output files are overwritten by the next call in the
// same test, so their text is read into the Result first.
Result jovarin(const std::string& args) {
    const std::string base = tempPath("");
    std::string cmd = std::string(JOVARIN_BINARY) + " " + args + " > " + base + ".out 2> " + base + ".err";
    // system returns a wait status, which has to be unpacked to get the exit code.
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(base + ".out"), slurp(base + ".err")};
}

TEST(CommandLinePaths, ABadPathFailsWithOneLineNamingItAndWhy) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        std::string args;
        int code;
        std::string path, reason;
    } cases[] = {
        {"--headless --assets /nonexistent", 2, "/nonexistent", "no such folder"},
        {"--headless --assets /etc/hostname", 2, "/etc/hostname", "not a folder"},
        {"--headless --script " + dir, 2, dir, "folder"},
        {"--headless --script /nonexistent/s.txt", 2, "/nonexistent/s.txt", "No such file"},
        {"--headless --state-json /nonexistent/x.json", 2, "/nonexistent/x.json", "No such file"},
        {"--headless --record /nonexistent/r.txt", 2, "/nonexistent/r.txt", "No such file"},
        {"--headless --screenshot 3:/nonexistent/a.png", 2, "/nonexistent/a.png", "folder"},
        {"--check-map /nonexistent/m.tmx", 2, "/nonexistent/m.tmx", "cannot open"},
        {"--headless --maps /nonexistent", 2, "/nonexistent", "no such folder"},
        {"--headless --maps /etc/hostname", 2, "/etc/hostname", "not a folder"},
        // Only writing shows a full disk: the run fails at its end.
        {"--headless --frames 5 --state-json /dev/full", 1, "/dev/full", "No space left"},
        {"--headless --frames 40 --autoplay --record /dev/full", 1, "/dev/full", "No space left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = jovarin(c.args + " --frames 5");
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

// Standard output gone: a reader that left, or a descriptor closed at start.
// The run says so naming the output and fails; nothing it prints lands in
// another file that took the descriptor's number.
TEST(CommandLinePaths, ABrokenOrClosedStandardOutputFailsNamingIt) {
    const std::string bin = JOVARIN_BINARY, err = tempPath(".err"), code = tempPath(".code"),
                      rec = tempPath(".rec");
    struct Case {
        std::string command;  // runs the game with stderr into err and its exit code into code
        int code;
        std::string said;
    } cases[] = {
        {"(" + bin + " --headless --frames 900 --state-every 1 --state-json - 2>" + err + "; echo $? >" + code +
             ") | head -c 1 >/dev/null",
         1, "--state-json - (standard output): could not be written: Broken pipe"},
        {bin + " --headless --frames 30 --state-json - --record " + rec + " >&- 2>" + err + "; echo $? >" + code, 2,
         "--state-json -: standard output is closed"},
        {bin + " --help >&- 2>" + err + "; echo $? >" + code, 1, "standard output: could not be written"},
        {bin + " --headless --autoplay --frames 90 --record " + rec + " >&- 2>" + err + "; echo $? >" + code, 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::remove(rec.c_str());
        ASSERT_EQ(std::system(("sh -c '" + c.command + "'").c_str()), 0);
        EXPECT_EQ(std::atoi(slurp(code).c_str()), c.code);
        const std::string said = slurp(err);
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        // A recording holds the run's input only, and replays.
        const std::string recorded = slurp(rec);
        EXPECT_EQ(recorded.find('{'), std::string::npos) << recorded.substr(0, 200);
        if (!recorded.empty()) {
            EXPECT_EQ(jovarin("--headless --frames 90 --script " + rec).code, 0);
        }
    }
}

// A windowed start with no home folder in the environment keeps nothing in
// the folder it started in: it uses the account's home and says so, or, for
// an account without one, refuses to start. (No display: the run ends at the
// window, before any file is made.)
TEST(CommandLinePaths, WithoutAHomeFolderNothingIsKeptInTheCurrentFolder) {
    const std::string cwd = tempPath(".cwd"), err = tempPath(".err"), code = tempPath(".code");
    std::filesystem::remove_all(cwd);
    std::filesystem::create_directories(cwd);
    std::filesystem::permissions(cwd, std::filesystem::perms::all);
    const struct passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    const std::string mine = std::string(me->pw_dir) + "/.local/share/jovarin";
    struct Case {
        std::string env;
        bool asNobody;
        int code;
        std::string said;
    } cases[] = {
        {"-u HOME -u XDG_DATA_HOME", false, 1, "HOME is not set; using the account's home folder: the records in " + mine},
        {"HOME= XDG_DATA_HOME=", false, 1, "the player's maps from " + mine + "/maps"},
        {"HOME=relative/home XDG_DATA_HOME=relative", false, 1, "the records in " + mine},
        {"-u HOME -u XDG_DATA_HOME", true, 2, "no home folder to keep the records in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + (c.asNobody ? " as nobody" : ""));
        if (c.asNobody && geteuid() != 0) continue;  // only root can become an account without a home
        const std::string as = c.asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        const std::string run = "cd " + cwd + " && env -u DISPLAY -u WAYLAND_DISPLAY " + c.env + " " + as +
                                JOVARIN_BINARY + " --frames 2 2>" + err + "; echo $? >" + code;
        ASSERT_EQ(std::system(run.c_str()), 0);
        EXPECT_EQ(std::atoi(slurp(code).c_str()), c.code);
        const std::string said = slurp(err);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "something was made in the current folder";
    }
    std::filesystem::remove_all(cwd);
}

TEST(CommandLinePaths, CheckMapPrintsTheObjectsOwnProperties) {
    const std::string path = tempPath(".tmx");
    // The temporary stream closes at the end of this statement, so the map is fully written before
    // the program opens it.
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="t.png"/></tileset>
 <objectgroup name="spawns" x="0" y="0">
  <object name="door" type="exit" x="16" y="32" width="16" height="16">
   <properties><property name="leadsTo" value="scene3"/></properties>
  </object>
 </objectgroup>
</map>
)";
    Result r = jovarin("--check-map " + path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"door\" type \"exit\""), std::string::npos) << r.out;
    // The value must come from the object's own properties element, not from its attributes such
    // as type.
    EXPECT_NE(r.out.find("property leadsTo = scene3"), std::string::npos) << r.out;
    std::remove(path.c_str());
}

}  // namespace
