// A layer that fills a rectangle with one colour. Its draw object is a unit
// quad placed once in window space by setContentSize: colour, opacity, blend,
// draw order and visibility follow the layer, its position does not.
#pragma once

#include <cstdint>

#include "foundation/ccTypes.h"
#include "render/CCHostDraw.h"
#include "render/CCProtocols.h"
#include "runtime/CCLayer.h"

namespace Scene2D {

class CCColorLayer : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
public:
    // Makes the draw object: the host must be installed.
    CCColorLayer();
    ~CCColorLayer() override;

    static Ref<CCColorLayer> alloc() { return makeRef<CCColorLayer>(); }
    static Ref<CCColorLayer> layerWithColor(ccColor4B color, float width, float height);
    // The director's window size.
    static Ref<CCColorLayer> layerWithColor(ccColor4B color);

    CCColorLayer* initWithColor(ccColor4B color, float width, float height);
    CCColorLayer* initWithColor(ccColor4B color);

    // ---- colour and blend protocols ----
    void setColor(ccColor3B color) override;
    ccColor3B color() const override { return color_; }
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t o) override;
    void setBlendFunc(ccBlendFunc value) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }

    // ---- node overrides ----
    // Scales the fill to (width + 1, height + 1) at (-0.5, -0.5) of the window.
    void setContentSize(CGSize size) override;
    void _setZOrder(int value) override;
    void setVisible(bool value) override;
    void draw() override {}
    // Releases the draw object for good: it is not made again.
    void destroyDrawer() override;

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidth(float width, float height);
    void updateColor();

    CCHostDraw* hostDraw() const { return hostDraw_.get(); }

protected:
    uint8_t opacity_ = 0;
    ccColor3B color_;
    ccBlendFunc blendFunc_{CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    Ref<CCHostDraw> hostDraw_;
};

}  // namespace Scene2D
