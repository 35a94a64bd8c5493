// Textures by asset name: the one entry point by which the program gets images.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "render/CCTexture2D.h"

namespace Scene2D {

class CCTextureCache : public NSObject {
public:
    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();
    static Ref<CCTextureCache> alloc();
    ~CCTextureCache() override;

    CCTextureCache* init() override;

    // The texture for an asset name ("dir/all_texture.png" and "all_texture"
    // are the same asset), or null when the host has no such image.
    Ref<CCTexture2D> addImage(const std::string& path);
    // The same image with every pixel of one RGB colour (0xRRGGBB) made clear:
    // a tileset's transparent colour. Kept apart from the plain image.
    Ref<CCTexture2D> addImageKeyed(const std::string& path, uint32_t rgb);
    void removeAllTextures();
    // Host-wide: unloads every asset nothing references any more.
    void removeUnusedTextures();
    void removeTexture(const Ref<CCTexture2D>& tex);

    std::string description();

    // The asset name addImage asks the host for.
    static std::string reducedName(const std::string& path);

    const Ref<NSMutableDictionary<Ref<CCTexture2D>>>& textures() const { return textures_; }

private:
    Ref<NSMutableDictionary<Ref<CCTexture2D>>> textures_;
    static Ref<CCTextureCache> sharedTextureCache_;
};

// A plain callback record; nothing creates one, it exists for interface completeness.
class CCAsyncObject : public NSObject {
public:
    ~CCAsyncObject() override;
    const std::string& selector() const { return selector_; }
    void setSelector(const std::string& v) { selector_ = v; }
    const Ref<NSObject>& target() const { return target_; }
    void setTarget(Ref<NSObject> v) { target_ = std::move(v); }
    const Ref<NSObject>& data() const { return data_; }
    void setData(Ref<NSObject> v) { data_ = std::move(v); }

private:
    std::string selector_;
    Ref<NSObject> target_;
    Ref<NSObject> data_;
};

}  // namespace Scene2D
