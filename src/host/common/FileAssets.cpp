/*
 * Finds images, texts and maps by name under a root folder, puts a player's folder in front of the
 * shipped assets, and reads and writes PNGs through libpng. File contents are read through
 * readChecked, which vets the name, the file type and the size before handing over bytes. An image
 * is cached once its header has been read, and its pixels are decoded at the first pixels() call.
 * The player's layer tries its own folder first, logs why a file there cannot be used, and then
 * falls back to the shipped assets.
 */
#include "host/common/FileAssets.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

FileAssets::FileAssets(std::string root, System* log) : root_(std::move(root)), log_(log) {}

std::optional<std::string> FileAssets::safeRelative(const std::string& name) {
    if (name.empty() || name.size() > 512) return std::nullopt;
    if (name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::stringstream ss(name);
    std::string part;
    // Parts are compared whole, so "maps/..b" passes while "maps/../b" and "maps//b" are refused.
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    }
    return name;
}

std::optional<std::string> FileAssets::readFile(const std::string& relative, size_t limit) {
    return readChecked(relative, limit).bytes;
}

FileRead FileAssets::readChecked(const std::string& relative, size_t limit) const {
    FileRead r;
    auto safe = safeRelative(relative);
    // An unsafe name comes back like a missing file, with why empty; callers that must tell the
    // two apart call safeRelative themselves.
    if (!safe) return r;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = ::open((root_ + "/" + *safe).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR means that a folder in the path is really a file, so nothing of that name
        // exists; like ENOENT it leaves why empty.
        if (errno != ENOENT && errno != ENOTDIR) r.why = std::string("cannot be read: ") + std::strerror(errno);
        return r;
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        ::close(fd);
        return r;
    }
    auto tooLarge = [&](unsigned long long size) {
        r.why = "is too large (" + std::to_string(size) + " bytes; the limit is " + std::to_string(limit) + ")";
    };
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        tooLarge(static_cast<unsigned long long>(st.st_size));
        ::close(fd);
        return r;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > limit) {  // grew while being read
            tooLarge(out.size());
            ::close(fd);
            return r;
        }
    }
    ::close(fd);
    // An empty file gives an empty string here, which is distinct from the nullopt of a missing
    // one.
    r.bytes = std::move(out);
    return r;
}

void FileAssets::warnOnce(const std::string& name, const std::string& why) {
    // Keyed by name alone, so a second, different reason for the same name is not logged.
    if (!warned_.insert(name).second) return;
    if (log_) log_->log("asset \"" + name + "\": " + why);
}

ImageRef FileAssets::loadImage(const std::string& name) {
    // Only successes are cached. A missing or broken file is looked for again at each call, so one
    // added later is picked up, and warnOnce keeps the repeats out of the log.
    auto it = images_.find(name);
    if (it != images_.end()) return it->second;
    if (!safeRelative(name)) {
        warnOnce(name, "refused: the name leaves the asset folder");
        return nullptr;
    }
    FileRead file = readChecked(name + ".png", kMaxImageFileBytes);
    auto& bytes = file.bytes;
    if (!bytes) {
        warnOnce(name, file.why.empty() ? std::string("missing") : name + ".png " + file.why);
        return nullptr;
    }
    int w = 0, h = 0;
    std::string err;
    if (!pngSize(*bytes, w, h, err)) {
        warnOnce(name, "unreadable PNG (" + err + ")");
        return nullptr;
    }
    // The callback keeps a pointer to this object, which therefore has to be alive when pixels()
    // first decodes the image.
    auto img = std::make_shared<PngImage>(name, w, h, std::move(*bytes), [this, name](const std::string& why) {
        warnOnce(name, "unreadable PNG (" + why + ")");
    });
    images_[name] = img;
    return img;
}

std::optional<std::string> FileAssets::loadText(const std::string& name) {
    if (!safeRelative(name)) return std::nullopt;
    // "intro" tries intro.txt and then plain intro, so a name given with its extension is found by
    // the second read.
    auto t = readFile(name + ".txt");
    if (!t) t = readFile(name);
    return t;
}

std::optional<std::string> FileAssets::loadMap(const std::string& name) {
    if (!safeRelative(name)) return std::nullopt;
    auto t = readFile(name + ".tmx", kMaxMapFileBytes);
    if (!t) t = readFile(name, kMaxMapFileBytes);
    return t;
}

void FileAssets::unloadUnused() {
    for (auto it = images_.begin(); it != images_.end();) {
        // A count of 1 means the cache holds the last reference. Images still held elsewhere stay,
        // so later loads keep sharing them.
        if (it->second.use_count() == 1)
            it = images_.erase(it);
        else
            ++it;
    }
}

// files_ is built from dir_, not from the moved-from folder, which relies on dir_ being declared
// before it. It gets no log, so its own warnings stay silent and this class words them instead.
CustomMapAssets::CustomMapAssets(Assets& shipped, std::string folder, Check check, System* log)
    : shipped_(shipped), dir_(std::move(folder)), files_(dir_), check_(std::move(check)), log_(log) {}

void CustomMapAssets::logOnce(const std::string& line) {
    // The whole line is the key, so a file that fails for a new reason is logged again.
    if (logged_.insert(line).second && log_) log_->log(line);
}

ImageRef CustomMapAssets::loadImage(const std::string& name) {
    if (ImageRef own = files_.loadImage(name)) return own;
    // An image of that name in the folder that cannot be used is said, not
    // taken for a missing one.
    if (FileAssets::safeRelative(name)) {
        // loadImage gives only null, so the file is read again to learn the reason. For a missing
        // file why stays empty and nothing is logged.
        FileRead file = files_.readChecked(name + ".png", kMaxImageFileBytes);
        std::string why = file.why;
        if (file.bytes) {
            int w = 0, h = 0;
            std::vector<uint8_t> px;
            if (!decodePng(*file.bytes, w, h, px, why)) why = "is not a readable PNG (" + why + ")";
        }
        if (!why.empty())
            logOnce("image \"" + name + "\" in " + dir_ + ": " + name + ".png " + why + ": the game uses its own");
    }
    return shipped_.loadImage(name);
}

namespace {

// Tiled's JSON maps, which the game does not read: said, not ignored.
const char* const kJsonExtensions[] = {".tmj", ".json"};
const char* const kJsonRefusal =
    "is a JSON map, and the game reads TMX maps (in Tiled: File → Save As…, and choose "
    "\"Tiled map files (*.tmx)\")";

}  // namespace

// At most one of the three fields is set; none set means that there is no such file or that the
// name is unsafe. Without a checker, a map that can be read is accepted as it is.
CustomMapAssets::MapFile CustomMapAssets::readMap(const std::string& name) const {
    FileRead file = files_.readChecked(name + ".tmx", kMaxMapFileBytes);
    MapFile m;
    if (!file.bytes) {
        if (!file.why.empty()) m.fileProblem = name + ".tmx " + file.why;
    } else if (auto why = check_ ? check_(name, *file.bytes) : std::nullopt) {
        m.refusal = std::move(why);
    } else {
        m.text = std::move(file.bytes);
    }
    return m;
}

std::optional<std::string> CustomMapAssets::loadMap(const std::string& name) {
    MapFile map = readMap(name);
    if (map.text) {
        logOnce("map \"" + name + "\": using the player's map from " + dir_);
        return map.text;
    }
    if (map.refusal) {
        logOnce("map \"" + name + "\" in " + dir_ + " does not read (" + *map.refusal + "): the game uses its own");
    } else if (!map.fileProblem.empty()) {
        logOnce("map \"" + name + "\" in " + dir_ + ": " + map.fileProblem + ": the game uses its own");
    } else if (FileAssets::safeRelative(name)) {
        // Reached only when the folder has no .tmx of that name. exists() does not go through
        // readChecked, so the name had to be vetted first.
        for (const char* ext : kJsonExtensions) {
            std::error_code ec;
            if (std::filesystem::exists(dir_ + "/" + name + ext, ec))
                logOnce("map \"" + name + "\" in " + dir_ + ": " + name + ext + " " + kJsonRefusal +
                        ": the game uses its own");
        }
    }
    return shipped_.loadMap(name);
}

void CustomMapAssets::unloadUnused() {
    files_.unloadUnused();
    shipped_.unloadUnused();
}

std::vector<CustomMapAssets::Entry> CustomMapAssets::survey() const {
    namespace fs = std::filesystem;
    std::vector<Entry> entries;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty list rather than an exception.
    // Subfolders are not entered.
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        const std::string ext = e.path().extension().string();
        bool json = std::any_of(std::begin(kJsonExtensions), std::end(kJsonExtensions),
                                [&](const char* j) { return ext == j; });
        if (ext != ".tmx" && !json) continue;
        Entry entry{e.path().stem().string(), false, {}};
        // Loading the shipped map in full is how its existence is learned; the text is then
        // dropped.
        entry.replaces = shipped_.loadMap(entry.name).has_value();
        if (json) {
            entry.refusal = e.path().filename().string() + " " + kJsonRefusal;
        } else {
            // An empty refusal means that the map reads, so each unusable one must get some text.
            // The fallback covers a file that is gone by the time it is read.
            MapFile map = readMap(entry.name);
            if (map.refusal)
                entry.refusal = *map.refusal;
            else if (!map.text)
                entry.refusal = map.fileProblem.empty() ? std::string("cannot be read") : map.fileProblem;
        }
        entries.push_back(std::move(entry));
    }
    // A .tmx and a .json with the same stem give two entries of equal name, whose order between
    // themselves is not fixed.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::vector<std::string> CustomMapAssets::customMaps() const {
    std::vector<std::string> names;
    for (const Entry& e : survey())
        if (e.replaces && e.refusal.empty()) names.push_back(e.name);
    return names;
}

const std::vector<uint8_t>& PngImage::pixels() const {
    if (!decoded_) {
        // Set before decoding, so that a failure is not tried again and onError_ runs at most
        // once.
        decoded_ = true;
        int w = 0, h = 0;
        std::string err;
        if (!decodePng(bytes_, w, h, px_, err) || w != w_ || h != h_) {
            // px_ must match the size already reported, whatever the decoder left in it: a 16 by 8
            // image gets 512 zero bytes. An empty err here means that decoding worked but gave
            // another size.
            px_.assign(size_t(w_) * size_t(h_) * 4, 0);
            if (onError_) onError_(err.empty() ? "size changed" : err);
        }
        // clear() could keep the allocation; swapping with a temporary lets the compressed bytes
        // go.
        std::string().swap(bytes_);
    }
    return px_;
}

namespace {

// Reads a PNG's header into img and checks its size; img is freed on failure.
bool beginPng(const std::string& bytes, png_image& img, std::string& error) {
    // libpng needs the structure zeroed and its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    // The cap bounds what decodePng allocates: 8192 by 8192 at 4 bytes a pixel is 268435456 bytes.
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) {
        error = "bad size";
        png_image_free(&img);
        return false;
    }
    // From here the caller holds libpng's state and must either free img or finish the read.
    return true;
}

}  // namespace

bool pngSize(const std::string& bytes, int& w, int& h, std::string& error) {
    png_image img;
    if (!beginPng(bytes, img, error)) return false;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    png_image_free(&img);
    return true;
}

bool decodePng(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba, std::string& error) {
    png_image img;
    if (!beginPng(bytes, img, error)) return false;
    // Set before PNG_IMAGE_SIZE, which works from the format: with 4 channels a 3 by 2 image needs
    // 24 bytes.
    img.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        rgba.clear();
        return false;
    }
    // The finished read has already released libpng's state, so this path needs no png_image_free.
    // w and h are written only on success.
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    return true;
}

// The caller must supply w * h * 4 bytes in rgba; the row stride of 0 tells libpng that the rows
// are packed without padding.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace host
