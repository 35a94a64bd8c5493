// Tile-map nodes: a map is a node with one child layer per visible layer, each a
// sprite sheet whose atlas holds one quad per non-empty tile.
#pragma once

#include <string>
#include <vector>

#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCNode.h"
#include "tilemap/CCTMXXMLParser.h"

namespace Scene2D {

// The gid grid is not held by value: tiles_ is a bare pointer, and layerInfo_ is a counted
// reference to the parsed layer record. Whoever changes one has to keep the other in step, or the
// pointer may outlive its array.
class CCTMXLayer : public CCSpriteSheet {
public:
    static Ref<CCTMXLayer> alloc() { return makeRef<CCTMXLayer>(); }
    static Ref<CCTMXLayer> layerWithTilesetInfo(const Ref<CCTMXTilesetInfo>& tilesetInfo,
                                                const Ref<CCTMXLayerInfo>& layerInfo, CCTMXMapInfo* mapInfo);
    // The tileset and layer records arrive as counted references and have matching fields here.
    // The map info is a plain pointer with no field in this class, so ownership of it is not
    // passed on.
    CCTMXLayer* initWithTilesetInfo(const Ref<CCTMXTilesetInfo>& tilesetInfo,
                                    const Ref<CCTMXLayerInfo>& layerInfo, CCTMXMapInfo* mapInfo);

    const Ref<CCTMXTilesetInfo>& tileset() const { return tileset_; }
    const std::string& layerName() const { return layerName_; }
    CGSize layerSize() const { return layerSize_; }
    CGSize mapTileSize() const { return mapTileSize_; }
    TMXOrientation layerOrientation() const { return layerOrientation_; }
    const StringMap& properties() const { return properties_; }
    // Returned by value, so the text stays valid after the layer is gone, unlike the reference
    // from properties().
    std::string propertyNamed(const std::string& propertyName) const;
    // Gives out the layer's own vector, not a copy; iterators into it must not be kept across
    // edits of the layer.
    const std::vector<int32_t>& atlasIndexArray() const { return atlasIndexArray_; }

    uint32_t tileGIDAt(CGPoint pos) const;
    // The sprite of a tile, made on demand; null for an empty tile.
    Ref<CCSprite> tileAt(CGPoint pos);
    CGPoint positionAt(CGPoint pos) const;
    void setTileGID(uint32_t gid, CGPoint at);
    void removeTileAt(CGPoint pos);
    using CCSpriteSheet::removeChild;
    // Declaring this override alone would hide the other removeChild overloads of the base class;
    // the using line above keeps them callable.
    void removeChild(const Ref<CCNode>& sprite, bool cleanup) override;
    void releaseMap();

    // Used while building: tiles arrive in ascending position order.
    void appendTileForGID(uint32_t gid, CGPoint at);

private:
    bool inside(CGPoint pos) const;
    int32_t atlasIndexForExistantZ(int32_t z) const;
    void insertTileForGID(uint32_t gid, CGPoint at);
    void updateTileForGID(uint32_t gid, CGPoint at);
    Ref<CCSprite> makeTileSprite(uint32_t gid, CGPoint at);

    Ref<CCTMXTilesetInfo> tileset_;
    std::string layerName_;
    CGSize layerSize_;
    CGSize mapTileSize_;
    Ref<CCTMXLayerInfo> layerInfo_;  // shares its tile array
    // Owns nothing and starts as null, so it must be set before a tile is read through it.
    std::vector<uint32_t>* tiles_ = nullptr;
    TMXOrientation layerOrientation_ = CCTMXOrientationOrtho;
    StringMap properties_;
    Ref<CCSprite> reusedTile_;
    std::vector<int32_t> atlasIndexArray_;
};

class CCTMXTiledMap : public CCNode {
public:
    static Ref<CCTMXTiledMap> alloc() { return makeRef<CCTMXTiledMap>(); }
    static Ref<CCTMXTiledMap> tiledMapWithTMXFile(const std::string& tmxFile);
    CCTMXTiledMap* initWithTMXFile(const std::string& tmxFile);
    // Builds from an already read map (tests, tools).
    CCTMXTiledMap* initWithMapInfo(const Ref<CCTMXMapInfo>& mapInfo);

    CGSize mapSize() const { return mapSize_; }
    CGSize tileSize() const { return tileSize_; }
    TMXOrientation mapOrientation() const { return mapOrientation_; }
    const std::vector<Ref<CCTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    // Replaces the whole list. The argument is taken by value and moved in, so a caller that
    // passes a temporary pays for no copy.
    void setObjectGroups(std::vector<Ref<CCTMXObjectGroup>> v) { objectGroups_ = std::move(v); }
    const StringMap& properties() const { return properties_; }
    void setProperties(StringMap p) { properties_ = std::move(p); }

    // The plain pointer carries no reference count; a caller that keeps the layer beyond the map's
    // life needs its own Ref.
    CCTMXLayer* layerNamed(const std::string& layerName) const;
    CCTMXObjectGroup* objectGroupNamed(const std::string& groupName) const;
    std::string propertyNamed(const std::string& propertyName) const;

    // All layers of a map share the map's z-order.
    void _setZOrder(int z) override;

private:
    Ref<CCTMXTilesetInfo> tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const;
    Ref<CCTMXLayer> parseLayer(const Ref<CCTMXLayerInfo>& layerInfo, CCTMXMapInfo* mapInfo);

    CGSize mapSize_;
    CGSize tileSize_;
    // Same starting value as CCTMXMapInfo::orientation_.
    TMXOrientation mapOrientation_ = CCTMXOrientationOrtho;
    std::vector<Ref<CCTMXObjectGroup>> objectGroups_;
    StringMap properties_;
};

}  // namespace Scene2D
