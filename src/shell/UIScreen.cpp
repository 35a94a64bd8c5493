/*
 * Derives logical bounds and safe-area insets from the host's pixel metrics. The short-to-long
 * side ratio c fits the reference size to the screen's shape and, with a canvas scaler, picks the
 * scale factor k.
 */
#include "shell/UIScreen.h"

#include <algorithm>
#include <cmath>

#include "host/Host.h"

Ref<UIScreen> UIScreen::mainScreen() {
    auto s = makeRef<UIScreen>();
    host::Screen& scr = *host::current().screen;

    auto modes = scr.resolutions();
    float FH = modes.empty() ? static_cast<float>(scr.height()) : static_cast<float>(modes.front().height);
    float w = static_cast<float>(scr.width());
    float h = static_cast<float>(scr.height());
    bool scaler = scr.hasCanvasScaler();
    host::Vec2 ref = scaler ? scr.referenceResolution() : host::Vec2{w, h};

    float rx = ref.x, ry = ref.y, c;
    if (w > h) {
        c = h / w;
        ry = c * rx;
    } else {
        c = w / h;
        rx = c * ry;
    }

    host::SafeArea sa = scr.safeArea();
    float bottom = std::max(sa.y, 0.0f);
    // An inset of more than half the height can't be a real margin and counts as none.
    if (bottom > FH / 2) bottom = 0;
    float top = std::max(FH - (sa.height + sa.y), 0.0f);
    if (top > FH / 2) top = 0;

    if (scaler) {
        float k = 0;
        // Long screens take the first branch and tablet shapes the second: 3:4 gives c 0.75. A
        // 9:16 screen gives 0.5625 and takes neither, so k stays 0.
        if (c < 0.55625f) {
            scr.setReferenceResolution({480, 720});
            k = 1.1538461f;
        } else if (c > 0.725f) {
            scr.setReferenceResolution({480, 640});
            s->isiPadSize_ = true;
            k = 1.0256411f;
        }
        if (k != 0) {
            rx *= k;
            ry *= k;
            top *= (ry / FH) * k;
            bottom *= (ry / FH) * k;
        }
    }
    s->bounds_ = CGRect(0, 0, std::trunc(rx), std::trunc(ry));
    s->topSafeArea_ = std::trunc(top);
    s->bottomSafeArea_ = std::trunc(bottom);
    return s;
}
