/*
 * Builds frames that pair a texture with a rectangle, an offset and an original size, gathers them
 * into named lists with a delay, and keeps a shared table that finds frames by name. The shorter
 * factories and initialisers fill in defaults and pass on to the longest overload, which does the
 * storing. An animation fills its own array from frames made elsewhere or from a texture or image
 * file. The shared table is created on first use and can be purged, after which the next request
 * builds a new one.
 */
#include "render/CCSpriteFrame.h"

#include <cstdio>

#include "foundation/NSAssert.h"
#include "foundation/ccMacros.h"
#include "render/CCTextureCache.h"
#include "render/RenderPurge.h"

namespace Scene2D {

// ---- CCSpriteFrame --------------------------------------------------------------

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect) {
    // With no offset or size given, the frame counts as untrimmed: a 32 by 48 rect gets offset (0,
    // 0) and original size 32 by 48.
    return frameWithTexture(texture, rect, CGPointZero, rect.size);
}

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                                   CGPoint offset) {
    return frameWithTexture(texture, rect, offset, rect.size);
}

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                                   CGPoint offset, CGSize originalSize) {
    Ref<CCSpriteFrame> f = alloc();
    f->initWithTexture(texture, rect, offset, originalSize);
    return f;
}

CCSpriteFrame::~CCSpriteFrame() { texture_ = nullptr; }

CCSpriteFrame* CCSpriteFrame::initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                              CGPoint offset) {
    return initWithTexture(texture, rect, offset, rect.size);
}

// Every other way of filling a frame ends here. The values are stored unchecked, so a null texture
// is accepted, which addFrameWithFilename relies on.
CCSpriteFrame* CCSpriteFrame::initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                              CGPoint offset, CGSize originalSize) {
    NSObject::init();
    texture_ = texture;
    rect_ = rect;
    offset_ = offset;
    originalSize_ = originalSize;
    return this;
}

Ref<CCSpriteFrame> CCSpriteFrame::copyFrame() const {
    // The copy is a new frame object with its own rect, offset and size, but it refers to the same
    // texture; no image data is duplicated.
    return frameWithTexture(texture_, rect_, offset_, originalSize_);
}

Ref<NSObject> CCSpriteFrame::copy() { return copyFrame(); }

std::string CCSpriteFrame::description() {
    char buf[160];
    // A frame without a texture prints 0 as its texture name instead of dereferencing null.
    std::snprintf(buf, sizeof buf, "<%s = %08X | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)>",
                  "CCSpriteFrame", getHashUInt(), texture_ ? texture_->name() : 0, double(rect_.origin.x),
                  double(rect_.origin.y), double(rect_.size.width), double(rect_.size.height));
    return buf;
}

// ---- CCAnimation ----------------------------------------------------------------

Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name, float delay) {
    Ref<CCAnimation> a = alloc();
    a->initWithName(name, delay);
    return a;
}

Ref<CCAnimation> CCAnimation::animationWithName(const std::string& name, float delay,
                                                const CCSpriteFrameList& frames) {
    Ref<CCAnimation> a = alloc();
    a->initWithName(name, delay, frames);
    return a;
}

CCAnimation::~CCAnimation() {
    CCLOG("scene2d: deallocing %@", this);
    frames_ = nullptr;
}

CCAnimation* CCAnimation::initWithName(const std::string& t, float delay) {
    // Passing an empty list still creates the array, so frames can be added straight afterwards.
    return initWithName(t, delay, CCSpriteFrameList());
}

CCAnimation* CCAnimation::initWithName(const std::string& name, float delay,
                                       const CCSpriteFrameList& frames) {
    NSObject::init();
    name_ = name;
    delay_ = delay;
    // A list of our own: the caller's array is not kept.
    frames_ = NSMutableArray<Ref<CCSpriteFrame>>::arrayWithArray(frames);
    return this;
}

Ref<CCSpriteFrameList> CCAnimation::frames() const {
    // Callers get an empty list, not null, when no array has been created yet.
    return frames_ ? frames_->toNSArray() : makeRef<CCSpriteFrameList>();
}

void CCAnimation::setFrames(const CCSpriteFrameList& value) {
    // The array may not exist if no initialiser has run. Otherwise the same array object is kept
    // and only its contents are replaced.
    if (!frames_) frames_ = NSMutableArray<Ref<CCSpriteFrame>>::alloc();
    frames_->removeAllObjects();
    frames_->addObjectsFromArray(value);
}

void CCAnimation::addFrame(const Ref<CCSpriteFrame>& frame) {
    if (!frames_) frames_ = NSMutableArray<Ref<CCSpriteFrame>>::alloc();
    frames_->addObject(frame);
}

void CCAnimation::addFrameWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect) {
    addFrame(CCSpriteFrame::frameWithTexture(texture, rect, CGPointZero));
}

void CCAnimation::addFrameWithFilename(const std::string& filename) {
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    // A failed load still appends a frame, with a null texture and a 0 by 0 rect, so the frame
    // count grows either way. A loaded 64 by 32 image gives the rect (0, 0, 64, 32).
    CGSize size = texture ? texture->contentSize() : CGSizeZero;
    addFrame(CCSpriteFrame::frameWithTexture(texture, CGRect(0, 0, size.width, size.height), CGPointZero));
}

std::string CCAnimation::description() {
    char buf[160];
    // snprintf cuts the text to 159 characters plus the terminator, so a long animation name is
    // shortened and cannot overrun the buffer.
    std::snprintf(buf, sizeof buf, "<%s = %08X | name=%s, frames=%d>", "CCAnimation", getHashUInt(),
                  name_.c_str(), frameCount());
    return buf;
}

// ---- CCSpriteFrameCache ---------------------------------------------------------

Ref<CCSpriteFrameCache> CCSpriteFrameCache::sharedSpriteFrameCache_;

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!sharedSpriteFrameCache_) {
        // Runs again whenever a cache is created after a purge, not just once per process.
        registerRenderPurgeHooks();
        sharedSpriteFrameCache_ = alloc();
        // alloc only constructs the object; the table that lookups and additions need is created
        // by init.
        sharedSpriteFrameCache_->init();
    }
    return sharedSpriteFrameCache_.get();
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    if (!sharedSpriteFrameCache_) return;
    // Emptying the cache before dropping the reference means that anyone still holding the old
    // cache finds no frames in it. Nothing is created just to be purged.
    sharedSpriteFrameCache_->release();
    // A released cache has no table; the next user gets a fresh, working one.
    sharedSpriteFrameCache_ = nullptr;
}

Ref<CCSpriteFrameCache> CCSpriteFrameCache::alloc() {
    // The check looks at the shared pointer, so it passes before first use and again after a purge
    // has cleared it.
    NS::NSAssert(sharedSpriteFrameCache_ == nullptr,
                 "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCSpriteFrameCache>();
}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    CCLOG("scene2d: deallocing %@", this);
    spriteFrames = nullptr;
}

CCSpriteFrameCache* CCSpriteFrameCache::init() {
    NSObject::init();
    // The 100 is a starting capacity, not a limit on the number of frames.
    spriteFrames = NSMutableDictionary<Ref<CCSpriteFrame>>::dictionaryWithCapacity(100);
    return this;
}

void CCSpriteFrameCache::addSpriteFrame(const Ref<CCSpriteFrame>& frame, const std::string& name) {
    // After release there is no table, and additions are silently ignored until init runs again.
    if (!spriteFrames) return;
    // The dictionary keeps a first entry on setObject; a second frame of one name replaces it.
    spriteFrames->removeObjectForKey(name);
    spriteFrames->setObject(frame, name);
}

Ref<CCSpriteFrame> CCSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    // A released cache answers null for every name, so callers must be ready for a null frame.
    return spriteFrames ? spriteFrames->objectForKey(name) : nullptr;
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (spriteFrames) spriteFrames->removeObjectForKey(name);
}

void CCSpriteFrameCache::removeSpriteFrames() {
    if (spriteFrames) spriteFrames->removeAllObjects();
}

// Gives up the table but leaves the cache object itself alive. The other methods test for the
// missing table, and a second call does nothing.
void CCSpriteFrameCache::release() {
    if (spriteFrames) spriteFrames->release();
    spriteFrames = nullptr;
}

std::string CCSpriteFrameCache::description() {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<%s = %08X | num of sprite frames =  %i>", "CCSpriteFrameCache",
                  getHashUInt(), spriteFrames ? spriteFrames->count() : 0);
    return buf;
}

}  // namespace Scene2D
