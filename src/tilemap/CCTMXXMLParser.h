// Reader of TMX map files (the Tiled editor's XML format) into plain records.
// Map files are content a player can edit: every failure is logged once with
// the map's name and leaves an empty map or an all-zero layer, never a crash.
// Layers are read in each of the formats Tiled writes (base64 over gzip, zlib,
// zstd or nothing, CSV, one element per tile). Image layers are not drawn and
// the layers of a hidden group are hidden.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSObject.h"

namespace Scene2D {

enum TMXLayerAttrib { TMXLayerAttribNone = 1, TMXLayerAttribBase64 = 2, TMXLayerAttribGzip = 4 };
enum TMXProperty {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4
};
enum TMXOrientation { CCTMXOrientationOrtho = 0, CCTMXOrientationHex = 1, CCTMXOrientationIso = 2 };

// Largest map or layer the reader accepts, in tiles, and the most tiles all
// the layers of one map may hold together: each tile drawn costs about 250
// bytes, so this keeps a map under about 70 MB (the game's own hold at most
// a few thousand).
inline constexpr int64_t kTMXMaxTiles = 1048576;
inline constexpr int64_t kTMXMaxTotalTiles = 262144;

using StringMap = std::map<std::string, std::string>;

class CCTMXLayerInfo : public NSObject {
public:
    static Ref<CCTMXLayerInfo> alloc() { return makeRef<CCTMXLayerInfo>(); }
    CCTMXLayerInfo* init() override;

    const std::string& name() const { return name_; }
    CGSize layerSize() const { return layerSize_; }
    // Allocates a zeroed grid of trunc(width) × trunc(height) gids.
    void setLayerSize(CGSize s);
    std::vector<uint32_t>& tiles() { return tiles_; }
    const std::vector<uint32_t>& tiles() const { return tiles_; }
    bool visible() const { return visible_; }
    uint8_t opacity() const { return opacity_; }

    std::string name_;
    CGSize layerSize_;
    std::vector<uint32_t> tiles_;  // row by row from the top, 0 = empty
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool ownTiles_ = true;
    uint32_t minGID_ = 100000;
    uint32_t maxGID_ = 0;
    StringMap properties_;
    // How the file stored the grid: the data element's attributes as written
    // ("" when absent), kept for the map checker.
    std::string encoding_;
    std::string compression_;
};

class CCTMXTilesetInfo : public NSObject {
public:
    static Ref<CCTMXTilesetInfo> alloc() { return makeRef<CCTMXTilesetInfo>(); }
    // The texture rectangle of a gid, in pixels from the image's top-left.
    CGRect rectForGID(uint32_t gid) const;

    std::string name_;
    uint32_t firstGid_ = 0;
    CGSize tileSize_;
    int32_t spacing_ = 0;
    int32_t margin_ = 0;
    std::string sourceImage_;  // the image's file name; the game looks it up by that name
    std::string imagePath_;    // the path as the map wrote it, relative to the map
    CGSize imageSize_;
    // Tiled's "Use transparent color": pixels of this RGB colour draw clear.
    bool hasTransparentColor_ = false;
    uint32_t transparentColor_ = 0;  // 0xRRGGBB
    // A "Collection of Images" tileset: one picture per tile, no sheet. The
    // game draws nothing from it.
    bool collection_ = false;
    // The file of a tileset kept apart from the map (a Tiled .tsx). Such a
    // tileset is not read: it holds its gids and has no image, so the tiles
    // drawn from it show nothing.
    std::string source_;
};

// One object of a group: "name", "type", "x", "y", "width", "height" and its properties.
using TMXObject = std::map<std::string, std::string>;

class CCTMXObjectGroup : public NSObject {
public:
    static Ref<CCTMXObjectGroup> alloc() { return makeRef<CCTMXObjectGroup>(); }
    const std::string& groupName() const { return groupName_; }
    void setGroupName(const std::string& n) { groupName_ = n; }
    CGPoint positionOffset() const { return positionOffset_; }
    void setPositionOffset(CGPoint p) { positionOffset_ = p; }
    std::vector<TMXObject>& objects() { return objects_; }
    const std::vector<TMXObject>& objects() const { return objects_; }
    StringMap& properties() { return properties_; }
    std::string propertyNamed(const std::string& name) const;
    // The first object whose "name" is objectName, or null.
    const TMXObject* objectNamed(const std::string& objectName) const;

    std::string groupName_;
    CGPoint positionOffset_;
    std::vector<TMXObject> objects_;
    StringMap properties_;
};

class CCTMXMapInfo : public NSObject {
public:
    // Reads the map asset of that name through the host.
    static Ref<CCTMXMapInfo> formatWithTMXFile(const std::string& tmxFile);
    // Reads map XML given as text; name is used in log lines and for image paths.
    // A quiet read records its errors without logging them.
    static Ref<CCTMXMapInfo> formatWithXML(const std::string& name, const std::string& xml,
                                           bool quiet = false);

    CCTMXMapInfo* initWithTMXFile(const std::string& tmxFile);
    bool ParseXmlFile(const std::string& xmlFilename);
    bool ParseContent(const std::string& text);

    // The reason the map or one of its layers failed to read; empty when all is well.
    const std::vector<std::string>& errors() const { return errors_; }
    bool ok() const { return errors_.empty(); }

    std::string filename_;
    TMXOrientation orientation_ = CCTMXOrientationOrtho;
    CGSize mapSize_;
    CGSize tileSize_;
    std::vector<Ref<CCTMXLayerInfo>> layers_;
    std::vector<Ref<CCTMXTilesetInfo>> tilesets_;
    std::vector<Ref<CCTMXObjectGroup>> objectGroups_;
    StringMap properties_;

    int layerAttribs = TMXLayerAttribNone;
    int parentElement = TMXPropertyNone;
    bool storingCharacters = false;
    std::vector<uint8_t> currentString;
    bool quiet = false;

    // Records and logs a failure; a whole-map failure leaves the map empty.
    void fail(const std::string& reason, bool wholeMap);

private:
    std::vector<std::string> errors_;
};

namespace ZipUtils {
// Gunzips in into out (a fixed-size buffer); the number of bytes written, 0 on
// any failure, including output larger than out.
size_t InflateMemory(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out);
}  // namespace ZipUtils

// Decodes base64 into out (a fixed-size buffer); false when the text is not
// base64 or does not fit.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out, size_t& written);

}  // namespace Scene2D
