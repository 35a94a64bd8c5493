// Every file of the baked asset folder truncated, emptied, replaced by
// garbage and removed, one at a time: the bot must still play from the title
// into a stage, and the run must end cleanly (the sanitizers' reports fail
// it). A broken map, picture, text or cue costs that asset, nothing more; a
// missing atlas, story map or text stops the run at start with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files the game can load; the previews and contact sheet are for people.
std::vector<std::string> assetFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(JOVARIN_ASSET_DIR, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), JOVARIN_ASSET_DIR).string();
        if (rel.rfind("previews/", 0) == 0 || rel == "contact_sheet.png") continue;
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

enum class Damage { Truncated, Emptied, Garbage, Removed };
const char* name(Damage d) {
    switch (d) {
        case Damage::Truncated:
            return "truncated";
        case Damage::Emptied:
            return "emptied";
        case Damage::Garbage:
            return "garbage";
        case Damage::Removed:
            return "removed";
    }
    return "?";
}

class AssetDamage : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "/jv-assets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The asset folder as links to the baked files, with one file damaged.
    void lay(const std::string& damaged, Damage how) {
        fs::remove_all(dir + "/assets");
        for (const std::string& rel : assetFiles()) {
            fs::path to = fs::path(dir) / "assets" / rel;
            fs::create_directories(to.parent_path());
            if (rel != damaged) {
                fs::create_symlink(fs::path(JOVARIN_ASSET_DIR) / rel, to);
                continue;
            }
            std::string bytes = slurp(std::string(JOVARIN_ASSET_DIR) + "/" + rel);
            switch (how) {
                case Damage::Truncated:
                    bytes.resize(bytes.size() / 2);
                    break;
                case Damage::Emptied:
                    bytes.clear();
                    break;
                case Damage::Garbage: {
                    std::mt19937 rng(static_cast<unsigned>(bytes.size()));
                    bytes.resize(std::min<size_t>(bytes.size(), 1 << 16));
                    for (char& c : bytes) c = static_cast<char>(rng());
                    break;
                }
                case Damage::Removed:
                    continue;
            }
            std::ofstream(to, std::ios::binary) << bytes;
        }
    }
    std::string dir;
};

// What a game cannot play without: a folder lacking one is refused at start.
bool required(const std::string& file) {
    static const char* kRequired[] = {"all_texture.png", "scene0.tmx",     "scene1.tmx",    "scene2.tmx",
                                      "scene3.tmx",      "scene4.tmx",     "scene5.tmx",    "scene6.tmx",
                                      "story_text.txt",  "hint_text.txt",  "rescue_text.txt", "achievements.txt"};
    return std::find(std::begin(kRequired), std::end(kRequired), file) != std::end(kRequired);
}

TEST_P(AssetDamage, TheBotStillPlaysIntoAStage) {
    const std::string file = GetParam();
    for (Damage how : {Damage::Truncated, Damage::Emptied, Damage::Garbage, Damage::Removed}) {
        SCOPED_TRACE(std::string(name(how)) + " " + file);
        lay(file, how);
        const std::string state = dir + "/state.json", log = dir + "/stderr.txt";
        const std::string cmd = std::string(JOVARIN_BINARY) + " --headless --autoplay --seed 1 --frames 400" +
                                " --assets " + dir + "/assets --state-every 20 --state-json " + state +
                                " > /dev/null 2> " + log;
        const int status = std::system(cmd.c_str());
        if (how == Damage::Removed && required(file)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << slurp(log);
            const std::string said = slurp(log);
            EXPECT_NE(said.find(file), std::string::npos) << said;
            EXPECT_NE(said.find(dir + "/assets"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(log);
        const std::string states = slurp(state);
        EXPECT_NE(states.find("\"scene\":\"FieldScene\""), std::string::npos) << states.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(EachFile, AssetDamage, ::testing::ValuesIn(assetFiles()), [](const auto& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
