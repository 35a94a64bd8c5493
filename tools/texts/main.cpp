// Bakes the game's text assets from assets/texts/*.texts.
//
//   jovarin_texts_baker <source-dir> <output-dir>
//
// Validates every source first and writes nothing when anything is wrong, so a
// broken translation fails the build instead of showing up garbled in the game.
// The formats are described in assets/texts/README.md.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/AchievementIds.h"
#include "source_text.h"

namespace fs = std::filesystem;
using texts::Entry;
using texts::Problems;
using texts::Section;
using texts::SourceFile;

namespace {

// "E" first; the translations in the order the game's texts list them.
const std::vector<std::string> kLanguages = {"E", "J", "C", "T", "S", "F", "G", "I"};

constexpr size_t kStoryEntries = 119;  // the game's storyText array is exactly this long
// 22 glyphs take 352 of the 360 units; a 23rd would need 368.
constexpr int kBitmapLineGlyphs = 22;  // 16 units a glyph across 360 units
// The indent leaves 300 units, and 18 glyphs take 288 of them.
constexpr int kTitleGlyphs = 18;       // the list indents titles by 60 units
constexpr int kCentredLabelWidth = 340;
constexpr int kDescriptionWidth = 300;  // list labels start 54 units from the left

// This order is binding: the achievement source must list its sections in it, and the baked rows
// follow it.
const std::vector<std::string> kAchievementIds(jvAchievementIds::kAll.begin(), jvAchievementIds::kAll.end());

// Each key names a section of the hint source and also fills the first field of its baked rows.
// bakeHints pairs keys and sections by position, so both must keep the same order.
const std::vector<std::string> kHintKeys = {
    "solo_0",   "solo_1",   "solo_2",       "solo_3",          "solo_4",   "solo_5",   "solo_6",
    "solo_7",   "solo_8",   "solo_9_story", "solo_9_survival", "solo_10",  "versus_0", "versus_1",
    "versus_2", "versus_3", "couple_0",     "couple_1",        "couple_2", "couple_3", "couple_4",
};

// One key's run of lines. groupByKey creates it together with its first line, so a group that is
// present has at least one entry, though that entry's text may be empty.
struct Lines {
    std::vector<std::string> lines;
    int line = 0;  // where the group starts, for messages
};

// Counts characters after conversion to UTF-32, so one that takes several bytes in the source
// still counts as one.
size_t codePoints(const std::string& s) { return texts::toU32(s).size(); }

// Groups a section's lines by key. Keys must come from `allowed`, each as one
// run of lines, in the order of `allowed`; missing keys give empty optionals.
std::vector<std::optional<Lines>> groupByKey(const SourceFile& file, const Section& section,
                                             const std::vector<std::string>& allowed, Problems& problems) {
    std::vector<std::optional<Lines>> groups(allowed.size());
    size_t current = 0;
    bool started = false;
    for (const Entry& e : section.entries) {
        const auto it = std::find(allowed.begin(), allowed.end(), e.key);
        if (it == allowed.end()) {
            problems.add(file.path, e.line, "unknown key \"" + e.key + "\" in [" + section.name + "]");
            continue;
        }
        const size_t idx = static_cast<size_t>(it - allowed.begin());
        // An equal index continues the current run; only a step backwards is refused. For E, E, J,
        // E the last line is reported, because index 0 is below the current 1. A step that skips
        // keys passes here and leaves their groups empty for the caller to report.
        if (started && idx < current) {
            problems.add(file.path, e.line,
                         "\"" + e.key + "\" out of order or split in [" + section.name + "]");
            continue;
        }
        // The first accepted key needs the started flag: its index may be 0, which is not greater
        // than the initial current.
        if (!started || idx > current) {
            current = idx;
            started = true;
            groups[idx] = Lines{{}, e.line};
        }
        groups[idx]->lines.push_back(e.text);
    }
    return groups;
}

// The sections of a file must be exactly `names`, in that order.
bool expectSections(const SourceFile& file, const std::vector<std::string>& names, Problems& problems) {
    bool ok = true;
    // Runs to the longer of the two lists so that both missing and surplus sections are reported.
    // Matching is by position: with A, B, C expected and A, C found, C is reported as unexpected
    // in place of B, and then C as missing. Callers give up on false, since they rely on sections
    // standing at their expected places.
    for (size_t i = 0; i < std::max(names.size(), file.sections.size()); ++i) {
        if (i >= file.sections.size()) {
            problems.add(file.path, 0, "missing section [" + names[i] + "]");
            ok = false;
        } else if (i >= names.size() || file.sections[i].name != names[i]) {
            problems.add(file.path, file.sections[i].line,
                         "unexpected section [" + file.sections[i].name + "]" +
                             (i < names.size() ? ", expected [" + names[i] + "]" : ""));
            ok = false;
        }
    }
    return ok;
}

// An English line in the bitmap font; an empty text is the blank line " ".
std::string bitmapLine(const SourceFile& file, const std::string& text, int line, Problems& problems) {
    // An empty entry closes a block in the story array, so a blank English line has to be written
    // as a space instead.
    if (text.empty()) return " ";
    const std::u32string u = texts::toU32(text);
    if (!texts::isBitmapFontText(u))
        problems.add(file.path, line, "\"" + text + "\" has characters the bitmap font lacks");
    if (u.size() > static_cast<size_t>(kBitmapLineGlyphs))
        problems.add(file.path, line, "\"" + text + "\" is wider than the screen");
    if (u.size() == 1) problems.add(file.path, line, "a one-character line reads as a marker");
    // The text is returned even after a complaint, so the caller can go on and collect further
    // problems; main discards the output if there are any.
    return text;
}

// Translations go through this check instead of bitmapLine: an empty line is an error here, and
// the limit is an estimated width in units, not a number of glyphs. A width equal to maxWidth
// passes.
void checkLabelLine(const SourceFile& file, const std::string& text, int line, int maxWidth,
                    Problems& problems) {
    if (text.empty()) {
        problems.add(file.path, line, "empty translation line");
        return;
    }
    const int width = texts::estimatedLabelWidth(texts::toU32(text));
    if (width > maxWidth)
        problems.add(file.path, line,
                     "\"" + text + "\" is about " + std::to_string(width) + " units wide, over " +
                         std::to_string(maxWidth));
}

std::string joinEscaped(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Adds a backslash and the letter n, not a real line break, because writeAsset puts each
        // record on a line of its own.
        if (i) out += "\\n";
        out += lines[i];
    }
    return out;
}

// ---- story_text: the flat storyText array, one entry a line ----

std::vector<std::string> bakeStory(const SourceFile& file, Problems& problems) {
    std::vector<std::string> out;
    if (!expectSections(file, {"block 0", "block 1", "block 2", "block 3"}, problems)) return out;
    for (const Section& s : file.sections) {
        const auto groups = groupByKey(file, s, kLanguages, problems);
        // English opens the block and has no code in front of it, so without it there is nothing
        // to start from and the block is skipped.
        if (!groups[0] || groups[0]->lines.empty()) {
            problems.add(file.path, s.line, "[" + s.name + "] has no English lines");
            continue;
        }
        for (size_t i = 0; i < groups[0]->lines.size(); ++i)
            out.push_back(bitmapLine(file, groups[0]->lines[i], groups[0]->line + int(i), problems));
        for (size_t l = 1; l < kLanguages.size(); ++l) {
            if (!groups[l]) {
                problems.add(file.path, s.line, "[" + s.name + "] lacks language " + kLanguages[l]);
                continue;
            }
            const auto& lines = groups[l]->lines;
            if (lines.size() != 2 && lines.size() != 3)
                problems.add(file.path, groups[l]->line,
                             kLanguages[l] + " in [" + s.name + "] needs two or three lines");
            out.push_back(kLanguages[l]);
            if (lines.size() == 3) out.push_back("-");  // label starts one line higher
            for (size_t i = 0; i < lines.size(); ++i) {
                const int line = groups[l]->line + int(i);
                checkLabelLine(file, lines[i], line, kCentredLabelWidth, problems);
                // The game's walk treats one-character entries as language markers
                // and "END" as the end of the array.
                if (codePoints(lines[i]) == 1 || lines[i] == "END")
                    problems.add(file.path, line, "\"" + lines[i] + "\" would read as a marker");
                out.push_back(lines[i]);
            }
        }
        out.push_back("");
    }
    out.push_back("END");
    // Counted only when nothing else is wrong, since a skipped language or block would change the
    // total anyway. With two lines in each translation, a block has 7 * 3 + 1 = 22 entries besides
    // its English lines; four blocks and "END" make 89. The English lines, plus two for each
    // three-line translation, must therefore add up to 30.
    if (problems.empty() && out.size() != kStoryEntries)
        problems.add(file.path, 0,
                     "story makes " + std::to_string(out.size()) + " entries, the game needs " +
                         std::to_string(kStoryEntries) +
                         " (each three-line translation adds two: its extra line and \"-\")");
    return out;
}

// ---- rescue_text: "<code>\t<lines>" for the eight languages ----

std::vector<std::string> bakeRescue(const SourceFile& file, Problems& problems) {
    std::vector<std::string> out;
    if (!expectSections(file, {"rescue"}, problems)) return out;
    const Section& s = file.sections[0];
    const auto groups = groupByKey(file, s, kLanguages, problems);
    for (size_t l = 0; l < kLanguages.size(); ++l) {
        if (!groups[l]) {
            problems.add(file.path, s.line, "[rescue] lacks language " + kLanguages[l]);
            continue;
        }
        std::vector<std::string> lines = groups[l]->lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line = groups[l]->line + int(i);
            if (l == 0)
                lines[i] = bitmapLine(file, lines[i], line, problems);
            else
                checkLabelLine(file, lines[i], line, kCentredLabelWidth, problems);
        }
        // Only translations have a fixed line count; English may have any number of lines.
        if (l > 0 && lines.size() != 2 && lines.size() != 3)
            problems.add(file.path, groups[l]->line, kLanguages[l] + " in [rescue] needs two or three lines");
        out.push_back(kLanguages[l] + "\t" + joinEscaped(lines));
    }
    return out;
}

// ---- hint_text: "<hint>\t<code>\t<lines>" ----

std::vector<std::string> bakeHints(const SourceFile& file, Problems& problems) {
    std::vector<std::string> out;
    // The header and footer come first in the source, which is why hint h is found at section h +
    // 2 below.
    std::vector<std::string> names = {"header", "footer"};
    names.insert(names.end(), kHintKeys.begin(), kHintKeys.end());
    if (!expectSections(file, names, problems)) return out;

    const auto header = groupByKey(file, file.sections[0], kLanguages, problems);
    const auto footer = groupByKey(file, file.sections[1], {"E"}, problems);
    for (size_t l = 0; l < kLanguages.size(); ++l)
        if (!header[l] || header[l]->lines.empty())
            problems.add(file.path, file.sections[0].line, "[header] lacks language " + kLanguages[l]);
    if (!footer[0]) problems.add(file.path, file.sections[1].line, "[footer] has no English line");
    // The code below dereferences every header group and the footer, so it must not run when one
    // is absent. The problem list is shared with the bakers that ran before, so anything they
    // reported also ends the work here.
    if (!problems.empty()) return out;

    // Returns a checked copy of a group. For English the copy may differ from the source, as blank
    // lines become spaces.
    auto checked = [&](const Lines& g, size_t lang) {
        std::vector<std::string> lines = g.lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line = g.line + int(i);
            if (lang == 0)
                lines[i] = bitmapLine(file, lines[i], line, problems);
            else
                checkLabelLine(file, lines[i], line, kCentredLabelWidth, problems);
        }
        return lines;
    };
    // Header and footer are checked once, ahead of the loop, so a bad line in them isn't reported
    // again for each hint.
    std::vector<std::vector<std::string>> head;
    for (size_t l = 0; l < kLanguages.size(); ++l) head.push_back(checked(*header[l], l));
    const std::vector<std::string> foot = checked(*footer[0], 0);

    for (size_t h = 0; h < kHintKeys.size(); ++h) {
        const Section& s = file.sections[h + 2];
        const auto groups = groupByKey(file, s, kLanguages, problems);
        for (size_t l = 0; l < kLanguages.size(); ++l) {
            if (!groups[l]) {
                problems.add(file.path, s.line, "[" + s.name + "] lacks language " + kLanguages[l]);
                continue;
            }
            const std::vector<std::string> own = checked(*groups[l], l);
            std::vector<std::string> lines = head[l];
            lines.insert(lines.end(), own.begin(), own.end());
            // English is header, hint and footer with no limit on the number of lines.
            // Translations get no footer, and their header and hint together must make four or
            // five lines: a two-line header with a three-line hint makes five, so "-" goes in
            // front and the record holds six items.
            if (l == 0) {
                lines.insert(lines.end(), foot.begin(), foot.end());
            } else if (lines.size() == 5) {
                lines.insert(lines.begin(), "-");  // five lines start half a line higher
            } else if (lines.size() != 4) {
                problems.add(file.path, groups[l]->line,
                             kLanguages[l] + " in [" + s.name + "] makes " + std::to_string(lines.size()) +
                                 " lines with the header; it must make four or five");
            }
            out.push_back(kHintKeys[h] + "\t" + kLanguages[l] + "\t" + joinEscaped(lines));
        }
    }
    return out;
}

// ---- achievement descriptions: "id,title,helpAfter,help,hidden", one file a language ----

// "achievementse" for English and "achievements" for Japanese, the names the
// game has always read; the other languages add their code.
std::string achievementAssetName(const std::string& code) {
    if (code == "E") return "achievementse";
    if (code == "J") return "achievements";
    // Relies on the code being a single capital letter: "T" gives "achievementst".
    return "achievements" + std::string(1, static_cast<char>(code[0] - 'A' + 'a'));
}

// byLanguage[i] holds the lines of kLanguages[i].
void bakeAchievements(const SourceFile& file, std::vector<std::vector<std::string>>& byLanguage,
                      Problems& problems) {
    // Sized before any return, so there is one list for each language, and rows from an earlier
    // call are dropped.
    byLanguage.assign(kLanguages.size(), {});
    if (!expectSections(file, kAchievementIds, problems)) return;
    // The loop fixes the positions used further down: title is 0, hidden is 1, and language l has
    // its help at 2 + 2 * l and its after text at 3 + 2 * l. For J, with l = 1, these are 4 and 5.
    // The source must keep the same order within each section.
    std::vector<std::string> keys = {"title", "hidden"};
    for (const std::string& code : kLanguages) {
        keys.push_back(code + ".help");
        keys.push_back(code + ".after");
    }
    for (const Section& s : file.sections) {
        const auto groups = groupByKey(file, s, keys, problems);
        bool complete = true;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (!groups[k]) {
                problems.add(file.path, s.line, "[" + s.name + "] lacks " + keys[k]);
                complete = false;
            }
        }
        // Everything below dereferences the groups, so a section with any key absent is left out
        // once all its missing keys are reported.
        if (!complete) continue;

        const Lines& title = *groups[0];
        const std::u32string t = texts::toU32(title.lines[0]);
        // The comma has a test of its own because it separates the fields of a baked row, whatever
        // the font can draw.
        if (title.lines.size() != 1 || t.empty())
            problems.add(file.path, title.line, "a title is one non-empty line");
        else if (!texts::isBitmapFontText(t) || t.find(U',') != std::u32string::npos)
            problems.add(file.path, title.line, "title needs capitals, digits and ! ? . ' only");
        else if (t.size() > static_cast<size_t>(kTitleGlyphs))
            problems.add(file.path, title.line, "title longer than " + std::to_string(kTitleGlyphs));

        const Lines& hidden = *groups[1];
        if (hidden.lines.size() != 1 || (hidden.lines[0] != "True" && hidden.lines[0] != "False"))
            problems.add(file.path, hidden.line, "hidden is True or False");

        for (size_t k = 2; k < keys.size(); ++k) {
            const Lines& g = *groups[k];
            for (size_t i = 0; i < g.lines.size(); ++i) {
                const std::string& line = g.lines[i];
                checkLabelLine(file, line, g.line + int(i), kDescriptionWidth, problems);
                if (line.find_first_of(",\"") != std::string::npos)
                    problems.add(file.path, g.line + int(i),
                                 "commas and double quotes break the baked format");
            }
        }
        // The row puts the after text before the help text, the reverse of their order in the
        // source, so the two arguments must not be swapped. Title and hidden flag are the same in
        // every language's file.
        auto row = [&](const Lines& after, const Lines& help) {
            return s.name + "," + title.lines[0] + "," + joinEscaped(after.lines) + "," +
                   joinEscaped(help.lines) + "," + hidden.lines[0];
        };
        for (size_t l = 0; l < kLanguages.size(); ++l)
            byLanguage[l].push_back(row(*groups[3 + 2 * l], *groups[2 + 2 * l]));
    }
}

bool readSource(const fs::path& dir, const std::string& name, SourceFile& out, Problems& problems) {
    const fs::path path = dir / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.add(path.string(), 0, "cannot read");
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return texts::parseSource(path.string(), buf.str(), out, problems);
}

// Written beside the target and renamed, so a reader never sees half a file.
bool writeAsset(const fs::path& dir, const std::string& name, const std::vector<std::string>& lines) {
    const fs::path target = dir / (name + ".txt");
    const fs::path temp = dir / (name + ".txt.tmp");
    {
        // The inner scope closes the stream before the rename. Binary mode keeps each line end a
        // single byte on every platform.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        if (!out) return false;
    }
    std::error_code ec;
    // Both paths are in the same directory, so the rename replaces the target without moving data
    // between file systems. The error code form reports failure by return value instead of
    // throwing.
    fs::rename(temp, target, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <source-dir> <output-dir>\n";
        return 2;
    }
    const fs::path srcDir = argv[1];
    const fs::path outDir = argv[2];

    Problems problems;
    SourceFile story, rescue, hints, achievements;
    // Every file is read even when an earlier one fails, to report all problems at once.
    bool read = true;
    const std::pair<const char*, SourceFile*> sources[] = {{"story.texts", &story},
                                                           {"rescue.texts", &rescue},
                                                           {"hints.texts", &hints},
                                                           {"achievements.texts", &achievements}};
    for (const auto& [name, file] : sources)
        if (!readSource(srcDir, name, *file, problems)) read = false;

    std::vector<std::string> storyOut, rescueOut, hintOut;
    std::vector<std::vector<std::string>> descriptions;
    // The bakers need all four sources parsed. They run even if an earlier one reported problems,
    // and all add to the same list.
    if (read) {
        storyOut = bakeStory(story, problems);
        rescueOut = bakeRescue(rescue, problems);
        hintOut = bakeHints(hints, problems);
        bakeAchievements(achievements, descriptions, problems);
    }
    // Nothing has been written up to this point, so a failed run leaves the assets from the
    // previous one as they were.
    if (!problems.empty()) {
        for (const std::string& p : problems.list()) std::cerr << p << '\n';
        std::cerr << problems.list().size() << " problem(s); no text assets written\n";
        return 1;
    }

    std::error_code ec;
    // The error code isn't examined here: if the directory can't be made, opening the first
    // temporary file fails and writeAsset returns false.
    fs::create_directories(outDir, ec);
    // The first failure stops the remaining writes, but files already renamed into place stay
    // there.
    bool ok = writeAsset(outDir, "story_text", storyOut) && writeAsset(outDir, "rescue_text", rescueOut) &&
              writeAsset(outDir, "hint_text", hintOut);
    for (size_t l = 0; ok && l < kLanguages.size(); ++l)
        ok = writeAsset(outDir, achievementAssetName(kLanguages[l]), descriptions[l]);
    if (!ok) {
        std::cerr << "cannot write text assets into " << outDir.string() << '\n';
        return 1;
    }
    return 0;
}
