// Checks the baked text assets the way the game reads them, and that the baker
// refuses sources that would break them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/AchievementIds.h"

namespace fs = std::filesystem;

namespace {

// The order matters: the rescue and hint tests compare it with the order of the records in the
// files. The letters other than E also serve as the language markers inside the story text.
const std::vector<std::string> kLanguages = {"E", "J", "C", "T", "S", "F", "G", "I"};
const std::vector<std::string> kTranslations = {"J", "C", "T", "S", "F", "G", "I"};

// The order is kept as well, since the achievement tests compare entry by entry.
const std::vector<std::string> kAchievementIds(jvAchievementIds::kAll.begin(), jvAchievementIds::kAll.end());

// One list for each of the four blocks. The " " entries are blank lines on screen; a truly empty
// entry would end the block.
const std::vector<std::vector<std::string>> kStoryEnglish = {
    {"OH, I HAVE", "OVERSLEPT", " ", "BREAKFAST", "NOT YET?"},
    {"OOPS,", "SHE WAS MISSING.", " ", "I'M POOR AT", "COOKING..."},
    {"I MAY DIE OF", "HUNGER...", " ", "NO, FRUITS IS", "NOT A MEAL."},
    {"OH, I HAVE", "OVERSLEPT AGAIN.", " ", "BREAKFAST IS", "EDIBLE TODAY!"},
};

// Only the lines that differ between hints. The shared opening and closing lines are added in the
// hint test, which also expects the file to list the hints in this order.
const std::vector<std::pair<std::string, std::vector<std::string>>> kHintOwnLines = {
    {"solo_0", {"10 GAMEOVERS FOR", "NEW SOMETHING", "WEAPON..."}},
    {"solo_1", {"BEAM POWER IS", "STRONGER IF IT'S", "NEARER..."}},
    {"solo_2", {"FRUITS APPEARS", "EVERY JUST", "10 COMBOS..."}},
    {"solo_3", {"THE BIG BRINGS", "CHILDREN INTO", "THE WORLD..."}},
    {"solo_4", {"THE ROBOT", "QUICKENS", "SUDDENLY..."}},
    {"solo_5", {"IF DECREASED", "EVERYONE IS", "RED AND FAST..."}},
    {"solo_6", {"TAPPING MANY AT", "TITLE SCREEN", "IS..."}},
    {"solo_7", {"IT'S NO DAMAGE", "FOR A WHILE", "START..."}},
    {"solo_8", {"A CHARGER MAKES", "20 PERCENT UP..."}},
    {"solo_9_story", {"FULL HEARTS", "AGAIN, WHEN", "NEXT SCENE..."}},
    {"solo_9_survival", {"EASY MODE IS", "SUITABLE FOR", "SURVIVAL..."}},
    {"solo_10", {"A BOOTS MAKES", "20 PERCENT SPEED"}},
    {"versus_0", {"THE BALL OF", "YOUR COLOR IS", "YOUR FRIEND..."}},
    {"versus_1", {"BALL SPEED IS", "RELATED TO", "DIFFICULTY..."}},
    {"versus_2", {"BALLS BECOMES", "GRADUALLY", "FAST..."}},
    {"versus_3", {"THE CHOICE OF", "WEAPON RELATES", "TO VICTORY..."}},
    {"couple_0", {"LOVE ARISES", "WHEN 2 PLAYERS", "TOUCH..."}},
    {"couple_1", {"JEALOUSY HAS", "PERSISTENCE", "AND FEAR..."}},
    {"couple_2", {"LOVE GROWS", "THE FRUIT..."}},
    {"couple_3", {"LOVE CAUSES", "JEALOUSY..."}},
    {"couple_4", {"BLITZ IS", "EFFECTIVE FOR", "THE LOVER TOO..."}},
};

// Binary mode keeps carriage returns visible to the checks. A file that can't be opened gives an
// empty string, so callers that must tell the difference assert on the content first.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

std::string readAsset(const std::string& name) {
    return readFile(fs::path(JOVARIN_ASSET_DIR) / (name + ".txt"));
}

// Lines of a file that ends in a line feed; the piece after the last one is dropped.
std::vector<std::string> lines(const std::string& content) {
    // "a\n\nb\n" gives "a", "" and "b". Empty lines in the middle are kept because they separate
    // the story blocks; text after the last line feed, if there is some, becomes a final entry.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t end = content.find('\n', pos);
        if (end == std::string::npos) {
            out.push_back(content.substr(pos));
            break;
        }
        out.push_back(content.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

std::vector<std::string> split(const std::string& s, const std::string& sep) {
    // Unlike lines(), this keeps the piece after the last separator even when it is empty: "a,"
    // gives "a" and "", and an empty string gives one empty piece. The separator must not be
    // empty, or the position would never advance.
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        const size_t at = s.find(sep, pos);
        out.push_back(s.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) return out;
        pos = at + sep.size();
    }
}

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool validUtf8(const std::string& s, size_t* codePoints = nullptr) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte decides the length. A continuation byte in this place, 0x80 to 0xBF,
        // matches no pattern and gets 0.
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes before the inner loop so that a sequence cut off at the end of the
        // string is never read past.
        if (len == 0 || i + len > s.size()) return false;
        // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two,
        // three or four bytes. E3 81 82 starts with 3, then takes in 1 and 2, six bits each, to
        // give U+3042.
        uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length and holds the smallest value that needs it. C0 80 decodes to
        // 0, which is below 0x80, so it is refused as overlong.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    // The count is written only when the whole string is valid, so a caller's start value survives
    // a failure.
    if (codePoints) *codePoints = count;
    return true;
}

// Counts characters, not bytes. Text that is not valid UTF-8 counts as 0, which also fails the
// "more than one" check on story lines.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    validUtf8(s, &n);
    return n;
}

// Lower case and accented letters are outside this set. An empty string passes, so callers test
// for that separately.
bool bitmapFontText(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string(" !?.,'").find(c) != std::string::npos;
    });
}

bool isAscii(const std::string& s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ---- achievement descriptions, read as the achievements client reads them ----

struct Description {
    // The members stand in the order of the file's fields, because readDescriptions fills them by
    // position; the text shown afterwards comes before the plain help. hiddenField keeps the raw
    // word so that its exact spelling can be checked next to the parsed flag.
    std::string identifier, title, helpAfter, help, hiddenField;
    bool hidden = false;
};

std::vector<Description> readDescriptions(const std::string& content, size_t& skipped) {
    std::vector<Description> out;
    skipped = 0;
    for (std::string line : lines(content)) {
        // Quotes are dropped before the split, so they do not protect a comma: "one, two" in
        // quotes still becomes two fields.
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        const auto f = split(line, ",");
        // One stray comma makes six fields and the whole entry is lost. The count lets the test
        // notice it, and a blank line is counted in the same way.
        if (f.size() != 5) {
            ++skipped;
            continue;
        }
        std::string lower = f[4];
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        out.push_back({f[0], f[1], f[2], f[3], f[4], lower == "true"});
    }
    return out;
}

class AchievementAsset : public testing::TestWithParam<const char*> {};

TEST_P(AchievementAsset, HasAllTwentySixInListOrderWithDrawableTitles) {
    size_t skipped = 0;
    const auto all = readDescriptions(readAsset(GetParam()), skipped);
    EXPECT_EQ(skipped, 0u);
    // The expected number comes from the id list, so a new id needs a new line in each language
    // file.
    ASSERT_EQ(all.size(), kAchievementIds.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Description& d = all[i];
        SCOPED_TRACE(d.identifier);
        EXPECT_EQ(d.identifier, kAchievementIds[i]);
        EXPECT_FALSE(d.title.empty());
        EXPECT_TRUE(bitmapFontText(d.title)) << d.title;
        // Bytes equal characters here, as the font check above allows ASCII only.
        EXPECT_LE(d.title.size(), 18u);
        EXPECT_TRUE(d.hiddenField == "True" || d.hiddenField == "False") << d.hiddenField;
        for (const std::string* text : {&d.help, &d.helpAfter}) {
            ASSERT_FALSE(text->empty());
            // The separator is a backslash followed by the letter n, two characters stored in the
            // file, not a line feed. An empty piece would be a blank line on screen.
            for (const std::string& l : split(*text, "\\n")) EXPECT_FALSE(l.empty()) << *text;
        }
        EXPECT_NE(d.help, d.helpAfter);
    }
}

// The Japanese file is the one without a language suffix.
const char* const kDescriptionAssets[] = {"achievementse", "achievements",  "achievementsc", "achievementst",
                                          "achievementss", "achievementsf", "achievementsg", "achievementsi"};

INSTANTIATE_TEST_SUITE_P(Languages, AchievementAsset, testing::ValuesIn(kDescriptionAssets));

TEST(AchievementAssets, EveryLanguageAgreesWithEnglishAndIsTranslated) {
    size_t skipped = 0;
    const auto en = readDescriptions(readAsset("achievementse"), skipped);
    for (const char* asset : kDescriptionAssets) {
        if (std::string(asset) == "achievementse") continue;
        SCOPED_TRACE(asset);
        const auto tr = readDescriptions(readAsset(asset), skipped);
        // Entries are compared by index below, so a difference in number has to end the test here.
        ASSERT_EQ(en.size(), tr.size());
        // Japanese and Chinese are written in their own scripts; the others
        // differ from the English words.
        const bool cjk = std::string(asset) == "achievements" || std::string(asset) == "achievementsc" ||
                         std::string(asset) == "achievementst";
        for (size_t i = 0; i < en.size(); ++i) {
            SCOPED_TRACE(en[i].identifier);
            EXPECT_EQ(en[i].identifier, tr[i].identifier);
            EXPECT_EQ(en[i].title, tr[i].title);
            EXPECT_EQ(en[i].hidden, tr[i].hidden);
            EXPECT_TRUE(isAscii(en[i].help + en[i].helpAfter));
            for (const std::string* text : {&tr[i].help, &tr[i].helpAfter}) {
                // One character outside ASCII is enough to pass; this catches text left wholly in
                // Latin letters.
                if (cjk) {
                    EXPECT_FALSE(isAscii(*text)) << "untranslated: " << *text;
                }
                // Each text is compared with both English ones, so English pasted into the wrong
                // field is caught too.
                EXPECT_NE(*text, en[i].help) << "untranslated";
                EXPECT_NE(*text, en[i].helpAfter) << "untranslated";
            }
        }
    }
}

// ---- storyText, walked the way the stage announcement walks it ----

struct StoryView {
    // What one announcement would show. The labels start at 80, and a "-" marker in the chosen
    // language moves them to 104 to fit a third line.
    std::vector<std::string> english, translation;
    int labelStartY = 80;
};

StoryView showStory(const std::vector<std::string>& text, int block, const std::string& lang) {
    StoryView view;
    size_t i = 0;
    // Skips whole blocks by counting empty entries: for block 2 it stops just behind the second
    // one. A " " entry is not empty and does not count.
    for (; block > 0 && i < text.size() && text[i] != "END"; ++i)
        if (text[i].empty()) --block;
    bool inLanguage = false, markerSeen = false, labelsPlaced = false;
    for (; i < text.size() && text[i] != "END"; ++i) {
        const std::string& e = text[i];
        if (e.empty()) break;
        // A single character other than a space is a marker, either a language code or "-". Length
        // is measured in code points, so a lone Japanese character would be taken for one as well.
        if (e != " " && codePoints(e) == 1) {
            markerSeen = true;
            if (e == lang) inLanguage = true;
            if (e == "-" && inLanguage) view.labelStartY += 24;
            // inLanguage is never cleared, so this break is what keeps the next language's lines
            // out. For S the walk passes J, C and T, collects the lines after S and leaves at F.
            if (labelsPlaced) break;
            continue;
        }
        // Everything before the first marker is English, spacer lines included.
        if (!markerSeen) {
            view.english.push_back(e);
        } else if (inLanguage && lang != "E") {
            view.translation.push_back(e);
            labelsPlaced = true;
        }
    }
    return view;
}

TEST(StoryText, HasTheArrayLayoutTheGameExpects) {
    const std::string content = readAsset("story_text");
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    const auto text = lines(content);
    // Four blocks of five English lines make 20, 28 translations of a code and two lines make 84,
    // and four block ends and END make 5, together 109. Each three-line translation adds a "-" and
    // a line, so 119 means there are five of those.
    ASSERT_EQ(text.size(), 119u);
    EXPECT_EQ(text.back(), "END");
    EXPECT_EQ(std::count(text.begin(), text.end(), "END"), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), ""), 4);
    // The last block is closed like the others, before END.
    EXPECT_EQ(text[text.size() - 2], "");

    // Each block: English, then the seven codes in order, each with two lines or "-" and three.
    size_t i = 0;
    for (size_t block = 0; block < 4; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        for (const std::string& english : kStoryEnglish[block]) {
            ASSERT_LT(i, text.size());
            EXPECT_EQ(text[i++], english);
        }
        for (const std::string& code : kTranslations) {
            SCOPED_TRACE(code);
            ASSERT_LT(i, text.size());
            ASSERT_EQ(text[i++], code);
            // A "-" is stepped over and raises the expected number of lines from two to three.
            const size_t want = text[i] == "-" ? (++i, 3) : 2;
            for (size_t k = 0; k < want; ++k, ++i) {
                ASSERT_LT(i, text.size());
                // A line of one character would be swallowed as a marker when the text is walked,
                // and the lines after it would be read wrongly.
                EXPECT_GT(codePoints(text[i]), 1u) << "'" << text[i] << "' reads as a marker";
            }
        }
        ASSERT_LT(i, text.size());
        EXPECT_EQ(text[i++], "") << "block not closed after its seven translations";
    }
    EXPECT_EQ(text[i], "END");
}

TEST(StoryText, EveryBlockShowsItsEnglishAndEachLanguage) {
    const auto text = lines(readAsset("story_text"));
    for (int block = 0; block < 4; ++block) {
        for (const std::string& lang : kLanguages) {
            SCOPED_TRACE("block " + std::to_string(block) + " " + lang);
            const StoryView v = showStory(text, block, lang);
            EXPECT_EQ(v.english, kStoryEnglish[block]);
            // No block carries an E marker, so English finds no translation and shows its own
            // lines alone.
            if (lang == "E") {
                EXPECT_TRUE(v.translation.empty());
                continue;
            }
            ASSERT_TRUE(v.translation.size() == 2 || v.translation.size() == 3)
                << v.translation.size() << " lines";
            // 80 + 24 = 104 for three lines. This ties the "-" marker to the real number of lines,
            // in both directions.
            EXPECT_EQ(v.labelStartY, v.translation.size() == 3 ? 104 : 80);
        }
    }
    // Two fixed points of the layout: Spanish block 0 has two lines, block 2 three.
    EXPECT_EQ(showStory(text, 0, "S").translation.size(), 2u);
    EXPECT_EQ(showStory(text, 2, "S").labelStartY, 104);
}

// ---- rescue and hint texts ----

std::map<std::string, std::string> tabRecords(const std::string& name, size_t keyFields,
                                              std::vector<std::string>& order) {
    // Joins the key fields with "/", so a hint record solo_0, E, text is stored under "solo_0/E".
    // The map sorts its keys; order keeps the sequence of the file for the callers to compare.
    std::map<std::string, std::string> out;
    for (const std::string& line : lines(readAsset(name))) {
        const auto f = split(line, "\t");
        // EXPECT with a skip is used because ASSERT can't appear in a function that returns a
        // value.
        EXPECT_EQ(f.size(), keyFields + 1) << line;
        if (f.size() != keyFields + 1) continue;
        std::string key = f[0];
        for (size_t k = 1; k < keyFields; ++k) key += "/" + f[k];
        // The first record wins on a duplicate, but the key still goes into order a second time,
        // so the order comparison fails as well.
        EXPECT_TRUE(out.emplace(key, f.back()).second) << "duplicate " << key;
        order.push_back(key);
    }
    return out;
}

TEST(RescueText, HasTheEnglishMessageAndEveryTranslation) {
    std::vector<std::string> order;
    const auto rescue = tabRecords("rescue_text", 1, order);
    // One comparison covers missing, extra and misplaced languages.
    EXPECT_EQ(order, kLanguages);
    ASSERT_EQ(rescue.count("E"), 1u);
    EXPECT_EQ(rescue.at("E"), "CONGRATULATIONS!\\nYOU FINALLY\\nFOUND OUT AND\\nRESCUED HER!");
    for (const std::string& lang : kTranslations) {
        SCOPED_TRACE(lang);
        // Asked before at(), which would throw on a missing key and hide which language lacks its
        // text.
        ASSERT_EQ(rescue.count(lang), 1u);
        const auto l = split(rescue.at(lang), "\\n");
        EXPECT_TRUE(l.size() == 2 || l.size() == 3) << l.size() << " lines";
        // The "-" that announces a third line in the other texts has no place here.
        for (const std::string& s : l) EXPECT_FALSE(s.empty() || s == "-");
    }
    EXPECT_EQ(split(rescue.at("F"), "\\n").size(), 3u);
}

TEST(HintText, EveryHintIsCompleteInEightLanguages) {
    std::vector<std::string> order;
    const auto hints = tabRecords("hint_text", 2, order);
    // The hints vary slowest: all eight languages of solo_0, then those of solo_1.
    std::vector<std::string> expectedOrder;
    for (const auto& [hint, own] : kHintOwnLines)
        for (const std::string& lang : kLanguages) expectedOrder.push_back(hint + "/" + lang);
    EXPECT_EQ(order, expectedOrder);

    std::map<std::string, std::vector<std::string>> headerOf;  // first two lines per language
    for (const auto& [hint, own] : kHintOwnLines) {
        SCOPED_TRACE(hint);
        // The complete English hint is these four lines, the hint's own two or three, and the
        // closing question, so seven or eight lines.
        std::vector<std::string> english = {"HELP! MY SISTER!", " ", "BY THE WAY,", "I HEARD THAT..."};
        english.insert(english.end(), own.begin(), own.end());
        english.push_back("WHAT MEANING?");
        ASSERT_EQ(hints.count(hint + "/E"), 1u);
        EXPECT_EQ(split(hints.at(hint + "/E"), "\\n"), english);

        for (const std::string& lang : kTranslations) {
            SCOPED_TRACE(lang);
            ASSERT_EQ(hints.count(hint + "/" + lang), 1u);
            auto l = split(hints.at(hint + "/" + lang), "\\n");
            // A leading "-" announces one extra line. It is removed before counting, which leaves
            // five lines in that case and four otherwise.
            const bool raised = !l.empty() && l.front() == "-";
            if (raised) l.erase(l.begin());
            EXPECT_EQ(l.size(), raised ? 5u : 4u);
            for (const std::string& s : l) EXPECT_FALSE(s.empty() || s == "-");
            // The minimum keeps the range inside the list when a hint is too short; the size check
            // above does not stop the test.
            const std::vector<std::string> head(l.begin(), l.begin() + std::min<size_t>(2, l.size()));
            // The first hint stores its opening lines for the language. For later hints emplace
            // leaves that entry alone and returns it, so they are all compared with the first.
            auto [it, fresh] = headerOf.emplace(lang, head);
            EXPECT_EQ(it->second, head) << "the opening lines differ between hints";
        }
    }
}

TEST(TextAssets, AreCleanUtf8WithLineFeedEnds) {
    for (const char* name :
         {"story_text", "rescue_text", "hint_text", "achievementse", "achievements", "achievementsc",
          "achievementst", "achievementss", "achievementsf", "achievementsg", "achievementsi"}) {
        SCOPED_TRACE(name);
        const std::string content = readAsset(name);
        ASSERT_FALSE(content.empty());
        EXPECT_TRUE(validUtf8(content));
        // A byte order mark is valid UTF-8, so the check above would let it through, and it would
        // become part of the first entry.
        EXPECT_NE(content.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(content.find('\r'), std::string::npos);
        // The last entry has to be closed by a line feed like the rest.
        EXPECT_EQ(content.back(), '\n');
    }
}

// ---- the baker refuses what would break these assets ----

struct Breakage {
    // One edit to one source file: the first occurrence of from is replaced by to. what names the
    // case, and safeName turns it into the test's name and its folder's, so it must be unique.
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    const char* complaint;  // part of the baker's message
};

// GoogleTest finds this by overload and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.what; }

// GoogleTest accepts only letters, digits and underscores in parameter names: "a line too wide"
// becomes "a_line_too_wide".
std::string safeName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

class BakerRejects : public testing::TestWithParam<Breakage> {};

// Runs the baker on src; its messages land in src/messages.txt.
int runBaker(const fs::path& src, const fs::path& out) {
    // The paths are quoted so that folders with spaces work. The messages go into the source
    // folder, which has to exist before the shell opens the file.
    const std::string cmd = std::string("\"") + JOVARIN_TEXTS_BAKER + "\" \"" + src.string() + "\" \"" +
                            out.string() + "\" 2>\"" + (src / "messages.txt").string() + "\"";
    return std::system(cmd.c_str());
}

fs::path copySources(const std::string& tag) {
    const fs::path dir = fs::path(testing::TempDir()) / ("jovarin_texts_" + tag);
    // Clears what an earlier run may have left behind. The tag gives each case its own folder, so
    // cases do not disturb each other and the real sources are never edited.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"story.texts", "rescue.texts", "hints.texts", "achievements.texts"})
        fs::copy_file(fs::path(JOVARIN_TEXTS_SOURCE_DIR) / f, dir / f);
    return dir;
}

TEST(Baker, RebakesTheSourcesToTheSameAssets) {
    const fs::path src = copySources("same");
    // Stops here on failure, since comparing files that were not written would only add noise.
    ASSERT_EQ(runBaker(src, src / "out"), 0);
    for (const char* name : {"story_text", "rescue_text", "hint_text", "achievementse", "achievements"})
        EXPECT_EQ(readFile(src / "out" / (std::string(name) + ".txt")), readAsset(name)) << name;
    fs::remove_all(src);
}

TEST_P(BakerRejects, AndWritesNothing) {
    const Breakage& b = GetParam();
    const fs::path src = copySources(safeName(b.what));
    std::string text = readFile(src / b.file);
    const size_t at = text.find(b.from);
    // If the source text was reworded, the edit would change nothing and the baker would rightly
    // accept it; this reports the outdated fixture instead.
    ASSERT_NE(at, std::string::npos) << "fixture text gone: " << b.from;
    text.replace(at, std::string(b.from).size(), b.to);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // baker starts.
    std::ofstream(src / b.file, std::ios::binary | std::ios::trunc) << text;

    EXPECT_NE(runBaker(src, src / "out"), 0);
    const std::string messages = readFile(src / "messages.txt");
    // The exit code alone would also be satisfied by an unrelated failure, so the message has to
    // name the expected reason.
    EXPECT_NE(messages.find(b.complaint), std::string::npos) << messages;
    // The broken source may be any of the four, yet no story or achievement file may appear, so
    // the baker has to check all its input before it writes.
    EXPECT_FALSE(fs::exists(src / "out" / "story_text.txt"));
    EXPECT_FALSE(fs::exists(src / "out" / "achievements.txt"));
    fs::remove_all(src);
}

// In the first case C3 announces a two-byte character but is followed by a plain "u". Joining two
// Spanish lines into one removes a line and its "-" marker, which gives 119 - 2 = 117 entries. The
// German case adds two lines to its block's translation, past the limit of three.
INSTANTIATE_TEST_SUITE_P(
    BrokenSources, BakerRejects,
    testing::Values(
        Breakage{"invalid UTF-8", "hints.texts", "I Aiuto, sorellona!", "I Ai\xC3uto, sorellona!",
                 "invalid UTF-8"},
        Breakage{"a one-character line", "story.texts", "J 朝ごはん、まだなの？", "J ？",
                 "would read as a marker"},
        Breakage{"a four-line translation", "story.texts", "G Noch kein Frühstück da?",
                 "G Noch kein Frühstück da?\nG Gar nichts?\nG Wirklich?", "needs two or three lines"},
        Breakage{"119 entries missed", "story.texts", "S Que no, que la fruta\nS no cuenta como comida.",
                 "S Que no, la fruta no cuenta.", "story makes 117 entries"},
        Breakage{"a language missing", "hints.texts", "I il fulmine\nI colpisce anche la tua metà...\n", "",
                 "[couple_4] lacks language I"},
        Breakage{"lower case in the bitmap font", "rescue.texts", "E YOU FINALLY", "E You finally",
                 "characters the bitmap font lacks"},
        Breakage{"a comma in a description", "achievements.texts", "E.help Rescue your sister once.",
                 "E.help Rescue her, once.", "commas and double quotes"},
        Breakage{"a line too wide", "rescue.texts", "I Finalmente l'hai trovata",
                 "I Finalmente l'hai trovata dopo tanto tempo", "units wide"}),
    [](const testing::TestParamInfo<Breakage>& info) { return safeName(info.param.what); });

}  // namespace
