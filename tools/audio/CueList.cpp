/*
 * Turns the cue list text into a checked CueList and writes that list out as the tab-separated cue
 * sheet. The parser works line by line and stops with a SourceError at the first problem it finds,
 * so the formatter does no checks of its own. Buses, categories and cues keep the order of the
 * text in both the list and the sheet. A bus has to be declared above the categories that use it,
 * because a category looks its bus up among those read so far.
 */
#include "CueList.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "SourceText.h"

namespace jvaudio {

CueList parseCueList(std::string_view text, const std::string& where) {
    CueList list;
    // These sets live just as long as the parse and serve to detect repeated cue ids and names;
    // the list itself keeps the cues in text order.
    std::set<int> ids;
    std::set<std::string> names;
    for (const SourceLine& line : splitSource(text)) {
        const auto& w = line.words;
        if (w[0] == "sheet") {
            if (w.size() != 2 || !isName(w[1]))
                throw SourceError(where, line.number, "'sheet' takes one name");
            if (!list.sheet.empty()) throw SourceError(where, line.number, "'sheet' given twice");
            list.sheet = w[1];
            continue;
        }
        if (w[0] == "bus") {
            if (w.size() != 3 || !isName(w[1]))
                throw SourceError(where, line.number, "'bus' takes a name and a gain");
            for (const Bus& b : list.buses)
                if (b.name == w[1]) throw SourceError(where, line.number, "bus " + w[1] + " is given twice");
            list.buses.push_back({w[1], parseNumber(w[2], 0, 1, where, line.number)});
            continue;
        }
        if (w[0] == "category") {
            if (w.size() != 3) throw SourceError(where, line.number, "'category' takes an index and a bus");
            const int index = parseInt(w[1], 0, kCategoryCount - 1, where, line.number);
            if (std::none_of(list.buses.begin(), list.buses.end(),
                             [&](const Bus& b) { return b.name == w[2]; }))
                throw SourceError(where, line.number, "unknown bus " + w[2]);
            for (const auto& c : list.categories)
                if (c.first == index)
                    throw SourceError(where, line.number, "category " + w[1] + " is given twice");
            list.categories.emplace_back(index, w[2]);
            continue;
        }
        // A line that starts with none of the keywords above is taken as a cue, so a mistyped
        // keyword usually ends up in this message.
        if (w.size() != 6)
            throw SourceError(where, line.number,
                              "a cue line has six fields: id name categories loop volume limit");
        Cue cue;
        cue.id = parseInt(w[0], 0, 1 << 20, where, line.number);
        cue.name = w[1];
        if (!isName(cue.name)) throw SourceError(where, line.number, "'" + cue.name + "' is not a cue name");
        size_t pos = 0;
        // For "3,5" the first pass reads "3" and moves pos to 2; the second finds no comma, reads
        // "5" up to the end and sets pos to 4, which ends the loop. The test is <= so that the
        // empty piece after a trailing comma still reaches parseInt instead of being dropped
        // silently.
        while (pos <= w[2].size()) {
            size_t comma = std::min(w[2].find(',', pos), w[2].size());
            cue.categories.push_back(
                parseInt(w[2].substr(pos, comma - pos), 0, kCategoryCount - 1, where, line.number));
            pos = comma + 1;
        }
        if (w[3] == "yes")
            cue.loop = true;
        else if (w[3] != "no")
            throw SourceError(where, line.number, "loop is 'yes' or 'no'");
        cue.volume = parseNumber(w[4], 0.01, 1, where, line.number);
        cue.limit = parseInt(w[5], 0, 64, where, line.number);
        // insert reports false in second when the id is already there, so one call both tests and
        // records it.
        if (!ids.insert(cue.id).second)
            throw SourceError(where, line.number, "cue id " + w[0] + " is used twice");
        if (!names.insert(cue.name).second)
            throw SourceError(where, line.number, "cue " + cue.name + " is listed twice");
        list.cues.push_back(std::move(cue));
    }
    // Checked after the loop since the sheet line may stand anywhere in the text; line number 0
    // goes with errors that belong to no single line.
    if (list.sheet.empty()) throw SourceError(where, 0, "no 'sheet' line");
    if (list.cues.empty()) throw SourceError(where, 0, "no cues");
    return list;
}

std::string formatCueSheet(const CueList& list) {
    std::string text = "cuesheet 2\n# " + list.sheet + "\n";
    char number[32];
    for (const Bus& bus : list.buses) {
        // Three decimals, so a gain of 0.5 is written as 0.500.
        std::snprintf(number, sizeof number, "%.3f", bus.gain);
        text += "bus\t" + bus.name + "\t" + number + "\n";
    }
    for (const auto& [index, bus] : list.categories)
        text += "category\t" + std::to_string(index) + "\t" + bus + "\n";
    text += "# id, name, categories, loop, volume, instance limit, file\n";
    for (const Cue& cue : list.cues) {
        std::string categories;
        for (int c : cue.categories) {
            // The comma goes in front of each number but the first, giving "3,5" with no trailing
            // comma.
            if (!categories.empty()) categories += ',';
            categories += std::to_string(c);
        }
        char volume[32];
        // The parser's lower bound of 0.01 comes out as 0.010, so a parsed volume does not round
        // down to zero here.
        std::snprintf(volume, sizeof volume, "%.3f", cue.volume);
        text += std::to_string(cue.id) + "\t" + cue.name + "\t" + categories + "\t" + (cue.loop ? "1" : "0") +
                "\t" + volume + "\t" + std::to_string(cue.limit) + "\taudio/" + cue.name + ".wav\n";
    }
    return text;
}

}  // namespace jvaudio
