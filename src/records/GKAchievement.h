// The local record of one achievement: its progress and the texts the
// descriptions asset gives it.
#pragma once

#include <string>

#include "foundation/NSObject.h"
#include "foundation/Ref.h"

class GKAchievement : public NSObject {
public:
    GKAchievement(std::string identifier_, double percentComplete_)
        : percentComplete(percentComplete_), identifier(std::move(identifier_)) {}

    // "identifier/percent", the record text of the saved dictionaries.
    std::string ToString() const;
    // Reads the record text; null unless it has exactly one "/". An unreadable
    // number gives 0.
    static Ref<GKAchievement> MakeFromString(const std::string& str);

    bool isComplete() const { return percentComplete >= 100; }

    double percentComplete = 0;  // 0 to 100; 100 or more is complete
    std::string identifier;
    std::string title;
    std::string help;       // shown before completion
    std::string helpAfter;  // shown once complete
    bool hidden = false;    // not listed until complete
};
