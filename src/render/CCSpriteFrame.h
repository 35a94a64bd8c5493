// Sprite frames (a picture inside a texture), animations (named frame lists
// with a delay) and the frame cache.
#pragma once

#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "render/CCTexture2D.h"

namespace Scene2D {

// Value holder for one picture: which part of the texture to show and where to place it. The plain
// setters just overwrite their field, so a change to rect_ leaves offset_ and originalSize_ as
// they were, and the caller has to keep the three consistent.
class CCSpriteFrame : public NSObject {
public:
    static Ref<CCSpriteFrame> alloc() { return makeRef<CCSpriteFrame>(); }
    static Ref<CCSpriteFrame> frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect);
    static Ref<CCSpriteFrame> frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                               CGPoint offset);
    static Ref<CCSpriteFrame> frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                               CGPoint offset, CGSize originalSize);
    ~CCSpriteFrame() override;

    CCSpriteFrame* initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect, CGPoint offset);
    CCSpriteFrame* initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect, CGPoint offset,
                                   CGSize originalSize);

    const CGRect& rect() const { return rect_; }
    void setRect(const CGRect& v) { rect_ = v; }
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint v) { offset_ = v; }
    CGSize originalSize() const { return originalSize_; }
    void setOriginalSize(CGSize v) { originalSize_ = v; }
    // Returns a reference to the member, so a later setTexture shows through it. Copy the Ref to
    // hold on to the old texture.
    const Ref<CCTexture2D>& texture() const { return texture_; }
    // Takes the Ref by value and moves it in, so a caller that passes a temporary hands over its
    // reference without an extra count.
    void setTexture(Ref<CCTexture2D> v) { texture_ = std::move(v); }

    Ref<NSObject> copy() override;
    Ref<CCSpriteFrame> copyFrame() const;
    std::string description();

private:
    CGRect rect_;
    CGPoint offset_;
    CGSize originalSize_;
    // Shared ownership: the frame keeps its texture alive even after other holders drop it.
    Ref<CCTexture2D> texture_;
};

using CCSpriteFrameList = NSArray<Ref<CCSpriteFrame>>;

// The view of an animation for code that doesn't need the concrete class. It can replace the
// frames, but name and delay are read-only here; changing those takes a CCAnimation.
class CCAnimationProtocol {
public:
    virtual ~CCAnimationProtocol() = default;
    virtual Ref<CCSpriteFrameList> frames() const = 0;
    virtual void setFrames(const CCSpriteFrameList& value) = 0;
    virtual float delay() const = 0;
    virtual const std::string& name() const = 0;
};

class CCAnimation : public NSObject, public CCAnimationProtocol {
public:
    static Ref<CCAnimation> alloc() { return makeRef<CCAnimation>(); }
    static Ref<CCAnimation> animationWithName(const std::string& name, float delay);
    static Ref<CCAnimation> animationWithName(const std::string& name, float delay,
                                              const CCSpriteFrameList& frames);
    ~CCAnimation() override;

    CCAnimation* initWithName(const std::string& t, float delay);
    CCAnimation* initWithName(const std::string& name, float delay, const CCSpriteFrameList& frames);

    // The frames as a new immutable array, in order.
    Ref<CCSpriteFrameList> frames() const override;
    void setFrames(const CCSpriteFrameList& value) override;
    float delay() const override { return delay_; }
    const std::string& name() const override { return name_; }
    void setName(const std::string& value) { name_ = value; }
    void setDelay(float value) { delay_ = value; }

    // Allocation-free reads for per-frame users.
    int frameCount() const { return frames_ ? frames_->count() : 0; }
    // Null when no list exists yet. The index goes to the list as given, so callers should stay
    // within 0 to frameCount() - 1.
    Ref<CCSpriteFrame> frameAtIndex(int i) const { return frames_ ? frames_->objectAtIndex(i) : nullptr; }

    void addFrame(const Ref<CCSpriteFrame>& frame);
    void addFrameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect);
    // The image must exist: there is no texture to measure otherwise.
    void addFrameWithFilename(const std::string& filename);

    std::string description();

private:
    std::string name_;
    float delay_ = 0;
    // May be null, which frameCount and frameAtIndex treat as an empty animation.
    Ref<NSMutableArray<Ref<CCSpriteFrame>>> frames_;
};

class CCSpriteFrameCache : public NSObject {
public:
    // The raw pointer carries no ownership. Code that must keep the cache past a purge needs its
    // own Ref.
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();
    static Ref<CCSpriteFrameCache> alloc();
    ~CCSpriteFrameCache() override;

    CCSpriteFrameCache* init() override;
    void addSpriteFrame(const Ref<CCSpriteFrame>& frame, const std::string& name);
    // Null for an unknown name.
    Ref<CCSpriteFrame> spriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    void removeUnusedSpriteFrames() {}
    void release() override;

    std::string description();

private:
    // Frames keyed by name. The stored Refs keep a frame and its texture alive while it is cached,
    // even when no sprite shows it.
    Ref<NSMutableDictionary<Ref<CCSpriteFrame>>> spriteFrames;
    // The static reference that owns the shared instance.
    static Ref<CCSpriteFrameCache> sharedSpriteFrameCache_;
};

}  // namespace Scene2D
