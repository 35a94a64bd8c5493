/*
 * Keeps the entries and their enabled flags in two parallel vectors, where an entry's index is its
 * number. A tap is resolved by getHitItemNumberWithPosition, which compares the hit with
 * selectedNumber_ and lets selectMenuWithNumber update colours and cursor.
 */
#include "game/jvMenu.h"

#include "game/JV.h"

using namespace Scene2D;

Ref<jvMenu> jvMenu::menuWithCursor(const Ref<CCNode>& tcursor) {
    Ref<jvMenu> m = alloc();
    m->cursor_ = tcursor;
    if (tcursor) tcursor->setVisible(false);
    m->selectedNumber_ = kMenuNone;
    return m;
}

void jvMenu::addItem(const Ref<jvFont>& item, bool isEnable) {
    items_.push_back(item);
    enable_.push_back(isEnable);
}

int jvMenu::getHitItemNumberWithPosition(CGPoint pos, bool withSelection) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!enable_[i] || !items_[i] || !items_[i]->isHitByPosition(pos)) continue;
        int n = static_cast<int>(i);
        // A first tap on entry 3 returns 3 and the next returns 103, which stays unambiguous only
        // below 100 entries.
        if (n == selectedNumber_) return n + 100;
        // Stored even without withSelection, so a second tap confirms although no colour changed.
        selectedNumber_ = n;
        if (withSelection) selectMenuWithNumber(n);
        return n;
    }
    return kMenuNone;
}

void jvMenu::selectMenuWithNumber(int num) {
    const int count = static_cast<int>(items_.size());
    if (num < kMenuNone || num >= count) return;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]) items_[i]->setColor(enable_[i] ? JV::kGrayColor : JV::kDarkGrayColor);
    // The colours are already reset here, so a disabled number clears the highlight but keeps
    // selectedNumber_.
    if (num == kMenuNone || !enable_[size_t(num)]) return;

    const Ref<jvFont>& item = items_[size_t(num)];
    if (!item) return;
    item->setColor(JV::kSelectedColor);
    if (cursor_ && item->sprite()) {
        CGPoint head = item->sprite()->position();
        cursor_->setPosition(CGPoint(head.x - 32 * JV::screenScale, head.y));
        cursor_->setVisible(true);
    }
    selectedNumber_ = num;
}
