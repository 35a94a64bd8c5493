/*
 * Turns a parsed map description into a drawable node tree: a map node with one sprite-sheet child
 * per visible layer. parseLayer picks a tileset, builds the layer and appends a quad for each
 * nonzero cell. A layer keeps two records of its tiles in step: the gid grid, shared with the
 * parsed layer info, and atlasIndexArray_, the sorted cell numbers (x + y * width) whose positions
 * are the quads' atlas indices. A tile starts as a bare quad; tileAt gives it a sprite tagged with
 * its cell number. An edit has to keep grid, array, quads and sprite indices in agreement.
 */
#include "tilemap/CCTMXTiledMap.h"

#include <algorithm>
#include <cmath>

#include "render/CCTextureCache.h"

namespace Scene2D {

// ---- CCTMXLayer --------------------------------------------------------------------

Ref<CCTMXLayer> CCTMXLayer::layerWithTilesetInfo(const Ref<CCTMXTilesetInfo>& tilesetInfo,
                                                 const Ref<CCTMXLayerInfo>& layerInfo,
                                                 CCTMXMapInfo* mapInfo) {
    auto l = alloc();
    l->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
    return l;
}

CCTMXLayer* CCTMXLayer::initWithTilesetInfo(const Ref<CCTMXTilesetInfo>& tilesetInfo,
                                            const Ref<CCTMXLayerInfo>& layerInfo, CCTMXMapInfo* mapInfo) {
    CGSize size = layerInfo->layerSize_;
    // Starting room for about a third of the cells: a 100 by 20 layer gets 2000 * 0.35 + 1 = 701
    // quads. The + 1 keeps the capacity above zero for a layer of no tiles.
    int32_t capacity = static_cast<int32_t>(std::trunc(size.width * size.height * 0.35f + 1));
    Ref<CCTexture2D> texture;
    if (tilesetInfo && !tilesetInfo->sourceImage_.empty())
        texture = tilesetInfo->hasTransparentColor_
                      ? CCTextureCache::sharedTextureCache()->addImageKeyed(tilesetInfo->sourceImage_,
                                                                           tilesetInfo->transparentColor_)
                      : CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->sourceImage_);
    CCSpriteSheet::initWithTexture(texture, capacity);
    layerName_ = layerInfo->name_;
    layerSize_ = size;
    layerInfo_ = layerInfo;
    // A pointer into the layer info's own vector, not a copy: gid edits made through this layer
    // show up there, and the info has to stay alive while tiles_ is in use.
    tiles_ = &layerInfo->tiles_;
    tileset_ = tilesetInfo;
    mapTileSize_ = mapInfo->tileSize_;
    layerOrientation_ = mapInfo->orientation_;
    properties_ = layerInfo->properties_;
    atlasIndexArray_.clear();
    setContentSize(CGSize(layerSize_.width * mapTileSize_.width, layerSize_.height * mapTileSize_.height));
    return this;
}

// A missing property and one with an empty value look the same to the caller.
std::string CCTMXLayer::propertyNamed(const std::string& propertyName) const {
    auto it = properties_.find(propertyName);
    return it == properties_.end() ? std::string() : it->second;
}

// Also false after releaseMap, when tiles_ is null; that is why tileGIDAt then gives 0 and
// setTileGID does nothing.
bool CCTMXLayer::inside(CGPoint pos) const {
    return tiles_ && pos.x >= 0 && pos.y >= 0 && pos.x < layerSize_.width && pos.y < layerSize_.height;
}

uint32_t CCTMXLayer::tileGIDAt(CGPoint pos) const {
    if (!inside(pos)) return 0;  // "TMXLayer: invalid position"
    size_t idx =
        static_cast<size_t>(pos.x) + static_cast<size_t>(pos.y) * static_cast<size_t>(layerSize_.width);
    return idx < tiles_->size() ? (*tiles_)[idx] : 0;
}

// Rows count from the top of the map while y grows upwards, so H - y - 1 turns them over.
// Orthogonal, with 10 rows of 32-pixel tiles: cell (2, 3) goes to (64, (10 - 3 - 1) * 32 = 192).
CGPoint CCTMXLayer::positionAt(CGPoint pos) const {
    float x = pos.x, y = pos.y, W = layerSize_.width, H = layerSize_.height;
    float w = mapTileSize_.width, h = mapTileSize_.height;
    CGPoint r;
    switch (layerOrientation_) {
        case CCTMXOrientationOrtho:
            r = CGPoint(x * w, (H - y - 1) * h);
            break;
        case CCTMXOrientationIso:
            r = CGPoint(w / 2 * (x + W - y - 1), h / 2 * (2 * H - x - y - 2));
            break;
        case CCTMXOrientationHex: {
            // Neighbouring columns overlap by a quarter of the tile width and odd ones sit half a
            // tile lower: with 32 by 32 tiles, column 3 starts at x = 72 and drops by 16.
            float diffY = (static_cast<int>(x) % 2 == 1) ? h / 2 : 0;
            r = CGPoint(x * w * 3 / 4, (H - y - 1) * h - diffY);
            break;
        }
        default:
            r = CGPoint(0, 0);
    }
    return CGPoint(std::trunc(r.x + 0.49f), std::trunc(r.y + 0.49f));
}

Ref<CCSprite> CCTMXLayer::makeTileSprite(uint32_t gid, CGPoint at) {
    CGRect rect = tileset_->rectForGID(gid);
    auto tile = CCSprite::alloc();
    tile->initWithSpriteSheet(this, rect);
    tile->setPosition(positionAt(at));
    tile->setAnchorPoint(CGPointZero);
    return tile;
}

// Adds the quad at the end of the atlas, so cells must come in rising order of z. Out of order,
// atlasIndexArray_ would no longer be sorted and the binary searches over it would miss. One
// shared sprite is set up again for each quad, so no sprite is created per tile.
void CCTMXLayer::appendTileForGID(uint32_t gid, CGPoint at) {
    if (!tileset_ || !texture()) return;  // nothing to draw from
    CGRect rect = tileset_->rectForGID(gid);
    if (!reusedTile_) reusedTile_ = CCSprite::alloc();
    reusedTile_->initWithSpriteSheet(this, rect);
    reusedTile_->setPosition(positionAt(at));
    reusedTile_->setAnchorPoint(CGPointZero);
    int32_t quadIndex = static_cast<int32_t>(atlasIndexArray_.size());
    addQuadFromSprite(reusedTile_, quadIndex);
    int32_t z = static_cast<int32_t>(at.x + at.y * layerSize_.width);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + quadIndex, z);
}

int32_t CCTMXLayer::atlasIndexForExistantZ(int32_t z) const {
    auto it = std::lower_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    if (it == atlasIndexArray_.end() || *it != z) return -1;  // "TMX atlas index not found. Shall not happen"
    return static_cast<int32_t>(it - atlasIndexArray_.begin());
}

// Creates the cell's sprite on the first request and returns the same one afterwards, found by its
// tag. The quad already exists, so the sprite is tied to its atlas index without adding a second
// quad. Empty cells and positions outside the layer give null.
Ref<CCSprite> CCTMXLayer::tileAt(CGPoint pos) {
    uint32_t gid = tileGIDAt(pos);
    if (gid == 0 || !tileset_ || !texture()) return nullptr;
    int32_t z = static_cast<int32_t>(pos.x + pos.y * layerSize_.width);
    if (Ref<CCNode> existing = getChildByTag(z))
        return Ref<CCSprite>(dynamic_cast<CCSprite*>(existing.get()));
    int32_t index = atlasIndexForExistantZ(z);
    if (index < 0) return nullptr;
    auto tile = makeTileSprite(gid, pos);
    addSpriteWithoutQuad(tile, index, z);
    return tile;
}

// For a cell that is empty so far. With cells {0, 3, 7} drawn, z = 5 goes in at index 2 and gives
// {0, 3, 5, 7}. Sprites at index 2 or later move up one, or they would point at their neighbour's
// quad.
void CCTMXLayer::insertTileForGID(uint32_t gid, CGPoint at) {
    int32_t z = static_cast<int32_t>(at.x + at.y * layerSize_.width);
    auto it = std::upper_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    int32_t indexForZ = static_cast<int32_t>(it - atlasIndexArray_.begin());
    CGRect rect = tileset_->rectForGID(gid);
    if (!reusedTile_) reusedTile_ = CCSprite::alloc();
    reusedTile_->initWithSpriteSheet(this, rect);
    reusedTile_->setPosition(positionAt(at));
    reusedTile_->setAnchorPoint(CGPointZero);
    addQuadFromSprite(reusedTile_, indexForZ);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + indexForZ, z);
    if (children())
        for (const auto& c : children()->list())
            if (auto* s = dynamic_cast<CCSprite*>(c.get());
                s && s->atlasIndex() >= indexForZ && s->tag() != z)
                s->setAtlasIndex(s->atlasIndex() + 1);
}

// Replaces the quad of a cell that has no sprite. A temporary sprite takes over the cell's atlas
// index and is marked dirty before updateTransform, so that the call writes to the existing quad.
void CCTMXLayer::updateTileForGID(uint32_t gid, CGPoint at) {
    int32_t z = static_cast<int32_t>(at.x + at.y * layerSize_.width);
    int32_t index = atlasIndexForExistantZ(z);
    if (index < 0) return;
    auto tile = makeTileSprite(gid, at);
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
}

void CCTMXLayer::setTileGID(uint32_t gid, CGPoint at) {
    if (!inside(at) || !tileset_ || !texture()) return;
    uint32_t current = tileGIDAt(at);
    if (current == gid) return;
    size_t idx =
        static_cast<size_t>(at.x) + static_cast<size_t>(at.y) * static_cast<size_t>(layerSize_.width);
    // removeTileAt reads the old gid to see whether there is anything to remove, and clears the
    // cell itself, so the grid must still be unchanged here.
    if (gid == 0) {
        removeTileAt(at);
        return;
    }
    if (current == 0) {
        insertTileForGID(gid, at);
    } else {
        int32_t z = static_cast<int32_t>(idx);
        // A tile already handed out by tileAt is changed through its sprite, which keeps the
        // caller's sprite and the quad in agreement.
        if (auto* sprite = dynamic_cast<CCSprite*>(getChildByTag(z).get())) {
            sprite->setTextureRect(tileset_->rectForGID(gid));
        } else {
            updateTileForGID(gid, at);
        }
    }
    (*tiles_)[idx] = gid;
}

void CCTMXLayer::removeTileAt(CGPoint pos) {
    if (!inside(pos)) return;
    uint32_t gid = tileGIDAt(pos);
    if (gid == 0) return;
    int32_t z = static_cast<int32_t>(pos.x + pos.y * layerSize_.width);
    int32_t atlasIndex = atlasIndexForExistantZ(z);
    (*tiles_)[static_cast<size_t>(z)] = 0;
    if (atlasIndex < 0) return;
    atlasIndexArray_.erase(atlasIndexArray_.begin() + atlasIndex);
    // The base class is called directly because the grid and the array are already up to date; the
    // override below does that work for callers who remove a sprite themselves.
    if (Ref<CCNode> sprite = getChildByTag(z)) {
        CCSpriteSheet::removeChild(sprite, true);
    } else {
        // Without a sprite the quad is taken out by hand, and later sprites close the gap:
        // removing index 2 turns sprite indices 1, 3, 4 into 1, 2, 3.
        textureAtlas_->removeQuadAtIndex(atlasIndex);
        if (children())
            for (const auto& c : children()->list())
                if (auto* s = dynamic_cast<CCSprite*>(c.get()); s && s->atlasIndex() >= atlasIndex)
                    s->setAtlasIndex(s->atlasIndex() - 1);
    }
}

void CCTMXLayer::removeChild(const Ref<CCNode>& node, bool cleanup) {
    auto* sprite = dynamic_cast<CCSprite*>(node.get());
    if (!sprite) return;
    if (!children() || !children()->containsObject(node)) return;  // "Tile does not belong to TMXLayer"
    // The tag is the cell number, so removing a sprite also empties its cell: tag 23 in a layer 10
    // wide is cell (3, 2).
    int32_t z = sprite->tag();
    if (tiles_ && z >= 0 && static_cast<size_t>(z) < tiles_->size()) {
        int32_t atlasIndex = atlasIndexForExistantZ(z);
        (*tiles_)[static_cast<size_t>(z)] = 0;
        if (atlasIndex >= 0) atlasIndexArray_.erase(atlasIndexArray_.begin() + atlasIndex);
    }
    CCSpriteSheet::removeChild(node, cleanup);
}

// Gives up the grid and the index array but leaves the quads alone. Cells can no longer be looked
// up or edited afterwards.
void CCTMXLayer::releaseMap() {
    tiles_ = nullptr;
    layerInfo_ = nullptr;
    atlasIndexArray_.clear();
    atlasIndexArray_.shrink_to_fit();
}

// ---- CCTMXTiledMap ---------------------------------------------------------------------

Ref<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile) {
    auto m = alloc();
    m->initWithTMXFile(tmxFile);
    return m;
}

CCTMXTiledMap* CCTMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    return initWithMapInfo(CCTMXMapInfo::formatWithTMXFile(tmxFile));
}

CCTMXTiledMap* CCTMXTiledMap::initWithMapInfo(const Ref<CCTMXMapInfo>& mapInfo) {
    CCNode::init();
    setContentSize(CGSizeZero);
    // "TMXTiledMap: Map not found. Please check the filename." when there is no tileset.
    mapSize_ = mapInfo->mapSize_;
    tileSize_ = mapInfo->tileSize_;
    mapOrientation_ = mapInfo->orientation_;
    objectGroups_ = mapInfo->objectGroups_;
    properties_ = mapInfo->properties_;
    int n = 0;
    for (const auto& layerInfo : mapInfo->layers_) {
        // Hidden layers get no node and use up no number: with the second of three layers hidden,
        // the others get z and tag 0 and 1.
        if (!layerInfo->visible_) continue;
        Ref<CCTMXLayer> layer = parseLayer(layerInfo, mapInfo.get());
        addChild(layer, n, n);
        CGSize cs = contentSize(), ls = layer->contentSize();
        setContentSize(CGSize(std::max(cs.width, ls.width), std::max(cs.height, ls.height)));
        ++n;
    }
    return this;
}

// Picks one tileset for the whole layer: the last one whose first gid is reached by some tile.
// With first gids 1 and 101, a layer holding gid 120 takes the second. All of a layer's tiles
// should therefore come from the same tileset.
Ref<CCTMXTilesetInfo> CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const {
    for (auto it = mapInfo->tilesets_.rbegin(); it != mapInfo->tilesets_.rend(); ++it)
        for (uint32_t gid : layerInfo->tiles_)
            if (gid != 0 && gid >= (*it)->firstGid_) return *it;
    CCLOG("scene2d: Warning: TMX Layer '%@' has no tiles", layerInfo->name_);
    return mapInfo->tilesets_.empty() ? nullptr : mapInfo->tilesets_.front();
}

Ref<CCTMXLayer> CCTMXTiledMap::parseLayer(const Ref<CCTMXLayerInfo>& layerInfo, CCTMXMapInfo* mapInfo) {
    Ref<CCTMXTilesetInfo> tileset = tilesetForLayer(layerInfo.get(), mapInfo);
    Ref<CCTMXLayer> layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    layerInfo->ownTiles_ = false;
    // Must come before the tiles are appended: rectForGID works out the tiles per row from the
    // image width.
    if (tileset && layer->texture()) tileset->imageSize_ = layer->texture()->contentSize();
    int w = static_cast<int>(layerInfo->layerSize_.width), h = static_cast<int>(layerInfo->layerSize_.height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t gid = layerInfo->tiles_[static_cast<size_t>(x + y * w)];
            if (gid == 0) continue;
            layer->appendTileForGID(gid, CGPoint(static_cast<float>(x), static_cast<float>(y)));
            layerInfo->minGID_ = std::min(gid, layerInfo->minGID_);
            layerInfo->maxGID_ = std::max(gid, layerInfo->maxGID_);
        }
    }
    return layer;
}

// The pointer is borrowed from the map's child list. A hidden layer is not found, since no node
// was built for it.
CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& layerName) const {
    if (!children()) return nullptr;
    for (const auto& c : children()->list())
        if (auto* l = dynamic_cast<CCTMXLayer*>(c.get()); l && l->layerName() == layerName) return l;
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& groupName) const {
    for (const auto& g : objectGroups_)
        if (g->groupName_ == groupName) return g.get();
    return nullptr;
}

std::string CCTMXTiledMap::propertyNamed(const std::string& propertyName) const {
    auto it = properties_.find(propertyName);
    return it == properties_.end() ? std::string() : it->second;
}

// Children take over the map's z in place of the one they were added with; the child list is not
// sorted again here.
void CCTMXTiledMap::_setZOrder(int z) {
    CCNode::_setZOrder(z);
    if (!children()) return;
    for (const auto& c : children()->list()) c->_setZOrder(z);
}

}  // namespace Scene2D
