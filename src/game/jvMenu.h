// A tappable list of bitmap-font entries: the first tap on an entry selects it
// (its number comes back), a second tap on the selected entry confirms it (its
// number + 100). The scene owns the entries' sprites; the menu only refers to
// the fonts.
#pragma once

#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"
#include "game/jvFont.h"
#include "runtime/CCNode.h"

class jvMenu : public NSObject {
public:
    static constexpr int kMenuNone = -1;

    static Ref<jvMenu> alloc() { return makeRef<jvMenu>(); }
    // Empty; the cursor (may be null) is hidden until an entry is selected.
    static Ref<jvMenu> menuWithCursor(const Ref<Scene2D::CCNode>& tcursor);

    void addItem(const Ref<jvFont>& item) { addItem(item, true); }
    void addItem(const Ref<jvFont>& item, bool isEnable);

    // 0..99: the selection moved to that entry; 100 + n: entry n confirmed;
    // kMenuNone: no enabled entry hit.
    int getHitItemNumberWithPosition(CGPoint pos) { return getHitItemNumberWithPosition(pos, true); }
    int getHitItemNumberWithPosition(CGPoint pos, bool withSelection);

    void selectMenuWithNumber(int num);

    const std::vector<Ref<jvFont>>& items() const { return items_; }
    const std::vector<bool>& enable() const { return enable_; }
    const Ref<Scene2D::CCNode>& cursor() const { return cursor_; }
    int selectedNumber() const { return selectedNumber_; }

private:
    std::vector<Ref<jvFont>> items_;
    std::vector<bool> enable_;
    Ref<Scene2D::CCNode> cursor_;
    int selectedNumber_ = kMenuNone;
};
