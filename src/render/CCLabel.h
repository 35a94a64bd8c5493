// A line of system-font text as a scene node. The host lays the text out; the
// label only forwards the string, the alignment and, when drawn, its world
// matrix and draw order to its draw label.
#pragma once

#include <string>

#include "render/CCHostDraw.h"
#include "render/CCSprite.h"

namespace Scene2D {

class CCLabel : public CCSprite {
public:
    // Alignment codes: the anchor of the text's bounds that sits on the node's
    // origin (0..2 upper, 3..5 middle, 6..8 lower; left, centre, right).
    static constexpr int kDefaultAlignment = 7;

    // No init: a label is made only by initWithString.
    static Ref<CCLabel> alloc() { return makeRef<CCLabel>(); }
    static Ref<CCLabel> labelWithString(const std::string& string_, const std::string& fontName,
                                        float fontSize);
    ~CCLabel() override;

    CCLabel* initWithString(const std::string& string_, const std::string& fontName, float fontSize);
    // Raises "LabelInit".
    CCLabel* init() override;
    void release() override;
    void draw() override;
    void setVisible(bool value) override;
    // Gives up the draw label; the label stays blank until its next setString.
    void destroyDrawer() override;
    // Labels cannot be sheet-rendered.
    void updateTransform() override;
    void setUsesSpriteSheet(bool value) override;
    // The label's colour and opacity tint its text on the host.
    void updateColor() override;

    // The empty text changes nothing.
    virtual void setString(const std::string& string_);
    // Every label is drawn at the draw label's fixed size.
    virtual void setFontSize(float size) {}
    // Ignored while there is no draw label (set the string first).
    virtual void setAlignment(int anchor);

    CGSize dimensions() const { return dimensions_; }
    const std::string& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }
    CCHostDrawLabel* drawLabel() const { return hostDraw_.get(); }

protected:
    CGSize dimensions_;
    std::string fontName_;  // stored, not used for drawing
    float fontSize_ = 0;    // stored, not used for drawing
    Ref<CCHostDrawLabel> hostDraw_;
};

}  // namespace Scene2D
