// SHA-256: the published digests, and the CPU's SHA instructions (where there
// are any) agreeing with the portable code on every length and split.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/Sha256.h"

namespace {

// Remembers which path was in use and puts it back when the test ends. The switch is shared by all
// hashers, and a destructor also runs when a failed ASSERT or a skip leaves the test early.
struct PortableAfter {
    bool was = app::Sha256::hardware();
    ~PortableAfter() { app::Sha256::useHardware(was); }
};

// Hashes the data in two updates cut at the split, or in one when the split reaches the end.
std::string both(const std::string& data, bool hardware, size_t split) {
    app::Sha256::useHardware(hardware);
    app::Sha256 h;
    h.update(data.data(), std::min(split, data.size()));
    if (split < data.size()) h.update(data.data() + split, data.size() - split);
    return h.hex();
}

TEST(Sha256, KnownDigestsOnEitherPath) {
    PortableAfter restore;
    struct Case {
        std::string in;
        const char* hex;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (bool hw : {false, true})
        for (const Case& c : cases) EXPECT_EQ(both(c.in, hw, c.in.size() / 3), c.hex) << c.in.size() << " hw " << hw;
}

TEST(Sha256, HardwareAgreesWithPortableOnEveryLengthAndSplit) {
    PortableAfter restore;
    // Asking for the instructions does not guarantee them, so the next line asks whether they are
    // really in use.
    app::Sha256::useHardware(true);
    if (!app::Sha256::hardware()) GTEST_SKIP() << "this CPU has no SHA instructions";
    // A fixed seed gives the same bytes and splits on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string data(300, '\0');
    for (char& c : data) c = char(rng());
    for (size_t len = 0; len <= data.size(); ++len) {
        const std::string in = data.substr(0, len);
        const size_t split = len ? rng() % (len + 1) : 0;
        // The portable side takes the data in one piece, since its split equals the length.
        ASSERT_EQ(both(in, true, split), both(in, false, len)) << "length " << len << " split " << split;
    }
}

}  // namespace
