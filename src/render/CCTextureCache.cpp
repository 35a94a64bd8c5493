/*
 * Keeps one texture object per asset name, so that repeated requests share it. A request reduces
 * the path to a bare name, looks in the dictionary, and goes to the host's asset loader only on a
 * miss. Colour-keyed variants take the same route but sit under a longer key, beside the plain
 * image. The cache is a singleton made on first use, and purging it lets the next use build a new
 * one.
 */
#include "render/CCTextureCache.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/NSAssert.h"
#include "foundation/ccMacros.h"
#include "render/RenderPurge.h"

namespace Scene2D {

Ref<CCTextureCache> CCTextureCache::sharedTextureCache_;

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!sharedTextureCache_) {
        registerRenderPurgeHooks();
        // Alloc asserts that no shared instance exists, so the pointer is set only from its
        // result.
        sharedTextureCache_ = alloc();
        sharedTextureCache_->init();
    }
    return sharedTextureCache_.get();
}

void CCTextureCache::purgeSharedTextureCache() { sharedTextureCache_ = nullptr; }

Ref<CCTextureCache> CCTextureCache::alloc() {
    NS::NSAssert(sharedTextureCache_ == nullptr, "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCTextureCache>();
}

CCTextureCache::~CCTextureCache() {
    CCLOG("scene2d: deallocing %@", this);
    textures_ = nullptr;
}

CCTextureCache* CCTextureCache::init() {
    NSObject::init();
    textures_ = NSMutableDictionary<Ref<CCTexture2D>>::dictionaryWithCapacity(10);
    return this;
}

// "dir/all_texture.png" gives "all_texture", and "x.tar.gz" gives "x.tar", as just the last
// extension goes. A path without any dot comes back whole, directory included. Files of the same
// name in different directories share one entry.
std::string CCTextureCache::reducedName(const std::string& path) {
    if (path.find('.') == std::string::npos) return path;
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

Ref<CCTexture2D> CCTextureCache::addImage(const std::string& path) {
    NS::NSAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
    std::string name = reducedName(path);
    if (Ref<CCTexture2D> tex = textures_->objectForKey(name)) return tex;
    host::ImageRef image = host::current().assets->loadImage(name);
    // A failed load is not stored, so the next request asks the host again.
    if (!image) return nullptr;
    Ref<CCTexture2D> tex = CCTexture2D::alloc();
    tex->initWithTexture2D(std::move(image));
    // Kept under its name so that later requests share one wrapper and the
    // count in description() means something.
    textures_->setObject(tex, name);
    return tex;
}

namespace {

class KeyedImage : public host::Image {
public:
    KeyedImage(const host::Image& from, uint32_t rgb) : name_(from.name()), w_(from.width()), h_(from.height()) {
        px_ = from.pixels();
        const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
        // Alpha takes no part in the match. The i + 3 bound skips an incomplete last pixel.
        for (size_t i = 0; i + 3 < px_.size(); i += 4)
            if (px_[i] == r && px_[i + 1] == g && px_[i + 2] == b) px_[i] = px_[i + 1] = px_[i + 2] = px_[i + 3] = 0;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    const std::string& name() const override { return name_; }
    const std::vector<uint8_t>& pixels() const override { return px_; }

private:
    std::string name_;
    int w_, h_;
    std::vector<uint8_t> px_;
};

}  // namespace

Ref<CCTexture2D> CCTextureCache::addImageKeyed(const std::string& path, uint32_t rgb) {
    std::string name = reducedName(path);
    char key[16];
    // For "tiles" and 0xFF00FF the full key is "tiles#ff00ff". The mask keeps it to six digits,
    // and bits above the low 24 do not make a separate entry.
    std::snprintf(key, sizeof key, "#%06x", rgb & 0xFFFFFFu);
    if (Ref<CCTexture2D> tex = textures_->objectForKey(name + key)) return tex;
    host::ImageRef image = host::current().assets->loadImage(name);
    if (!image) return nullptr;
    // A backend that keeps no pixels has nothing to key.
    if (!image->pixels().empty()) image = std::make_shared<KeyedImage>(*image, rgb);
    Ref<CCTexture2D> tex = CCTexture2D::alloc();
    tex->initWithTexture2D(std::move(image));
    textures_->setObject(tex, name + key);
    return tex;
}

void CCTextureCache::removeAllTextures() { textures_->removeAllObjects(); }

// Leaves the dictionary as it is: textures cached here keep their entries.
void CCTextureCache::removeUnusedTextures() { host::current().assets->unloadUnused(); }

void CCTextureCache::removeTexture(const Ref<CCTexture2D>& tex) {
    if (!tex) return;
    // Searches by texture, so the caller needs no name or colour key.
    for (const std::string& key : textures_->allKeysForObject(tex)) textures_->removeObjectForKey(key);
}

std::string CCTextureCache::description() {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<%s = %08X | num of textures =  %i>", "CCTextureCache", getHashUInt(),
                  textures_ ? textures_->count() : 0);
    return buf;
}

CCAsyncObject::~CCAsyncObject() {
    CCLOG("scene2d: deallocing %@", this);
    // Releases the target before the data; implicit member destruction would go the other way
    // round.
    target_ = nullptr;
    data_ = nullptr;
}

}  // namespace Scene2D
