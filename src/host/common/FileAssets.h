// Assets by name from a folder on disk. Names are confined to the folder: no
// absolute paths, no "..", no backslashes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/Host.h"

namespace host {

// A file read, or why not: why is empty when the file does not exist.
struct FileRead {
    std::optional<std::string> bytes;
    std::string why;
};

class FileAssets : public Assets {
public:
    explicit FileAssets(std::string root, System* log = nullptr);
    ImageRef loadImage(const std::string& name) override;
    std::optional<std::string> loadText(const std::string& name) override;
    std::optional<std::string> loadMap(const std::string& name) override;
    void unloadUnused() override;
    std::string root() const override { return root_; }

    // A safe relative path for name, or nullopt.
    static std::optional<std::string> safeRelative(const std::string& name);
    std::optional<std::string> readFile(const std::string& relative, size_t limit = SIZE_MAX);
    // The same, saying why a file that is there cannot be used.
    FileRead readChecked(const std::string& relative, size_t limit) const;

private:
    void warnOnce(const std::string& name, const std::string& why);
    std::string root_;
    System* log_;
    std::map<std::string, ImageRef> images_;
    std::set<std::string> warned_;
};

// A player's maps folder in front of the shipped assets: a map there replaces
// the shipped map of the same name, and an image there the shipped image of
// that name (a tileset image kept beside the map). A map is checked each time
// it is loaded; one that does not read gives way to the shipped one, with one
// log line. Everything else comes from the shipped assets.
class CustomMapAssets : public Assets {
public:
    // Why a map's text cannot be used, or nothing when it can.
    using Check = std::function<std::optional<std::string>(const std::string& name, const std::string& text)>;

    CustomMapAssets(Assets& shipped, std::string folder, Check check, System* log = nullptr);
    ImageRef loadImage(const std::string& name) override;
    std::optional<std::string> loadText(const std::string& name) override { return shipped_.loadText(name); }
    std::optional<std::string> loadMap(const std::string& name) override;
    void unloadUnused() override;
    std::string root() const override { return shipped_.root(); }
    // The maps of the folder that read and have a shipped map to replace.
    std::vector<std::string> customMaps() const override;
    // Every map file of the folder, by name, with what the game makes of it.
    struct Entry {
        std::string name;     // the file's name less ".tmx"
        bool replaces;        // the game has a map of that name
        std::string refusal;  // why it does not read; empty when it does
    };
    std::vector<Entry> survey() const;
    const std::string& folder() const { return dir_; }

private:
    // The folder's map of that name: its text when it can be used, else why
    // not, as a file problem (unreadable, too large; empty: no such file) or
    // as the checker's refusal.
    struct MapFile {
        std::optional<std::string> text;
        std::string fileProblem;
        std::optional<std::string> refusal;
    };
    MapFile readMap(const std::string& name) const;
    void logOnce(const std::string& line);
    Assets& shipped_;
    std::string dir_;
    mutable FileAssets files_;
    Check check_;
    System* log_;
    std::set<std::string> logged_;
};

// A decoded RGBA8 image kept in memory.
class MemoryImage : public Image {
public:
    MemoryImage(std::string name, int w, int h, std::vector<uint8_t> px)
        : name_(std::move(name)), w_(w), h_(h), px_(std::move(px)) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const std::string& name() const override { return name_; }
    const std::vector<uint8_t>& pixels() const override { return px_; }
    // Backends may attach their GPU handle here.
    mutable uint32_t gpuHandle = 0;

private:
    std::string name_;
    int w_, h_;
    std::vector<uint8_t> px_;
};

// A PNG whose size is read at load and whose pixels are decoded when first
// asked for: only a renderer reads them, so a headless run never pays for it.
// Pixels that do not decode read as transparent, and onError is told once.
class PngImage : public Image {
public:
    PngImage(std::string name, int w, int h, std::string bytes, std::function<void(const std::string&)> onError)
        : name_(std::move(name)), w_(w), h_(h), bytes_(std::move(bytes)), onError_(std::move(onError)) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const std::string& name() const override { return name_; }
    const std::vector<uint8_t>& pixels() const override;

private:
    std::string name_;
    int w_, h_;
    mutable std::string bytes_;  // until decoded
    mutable std::vector<uint8_t> px_;
    mutable bool decoded_ = false;
    std::function<void(const std::string&)> onError_;
};

// Reads a PNG's size without decoding it; false on a header that does not read
// or a size out of bounds.
bool pngSize(const std::string& bytes, int& w, int& h, std::string& error);
// Decodes PNG bytes to RGBA8; false (and no crash) on corrupt or truncated data.
bool decodePng(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba, std::string& error);
// Encodes RGBA8 (rows top to bottom) as a PNG file.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace host
