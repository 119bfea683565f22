/*
 * Turns sheet plists into named frames and keeps two linked tables: one from frame name to frame,
 * one from sheet key to the names that sheet supplied. Loading from a file resolves its path and
 * hands the text to the content loader, which parses the entries and fills both tables. Each
 * loaded frame remembers its sheet, so replacing or removing a name can also take it off that
 * sheet's list. Code that changes one table must keep the other in step.
 */
#include "engine/nodes/sprite_frame_cache.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"

namespace engine {

namespace {

// Reads the numbers of "{{x,y},{w,h}}" or "{x,y}": only braces, commas,
// spaces and finite numbers are accepted (one beyond the float range would
// be inf as a float).
bool parseNumbers(const std::string& text, size_t expected, std::vector<float>& out) {
    // Braces and commas are mere separators and nesting is not checked: "{{1,2},{3,4}}" and "1 2 3
    // 4" both give four numbers. The count at the end is what rejects short or long input.
    out.clear();
    const char* p = text.c_str();
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // When strtod consumes nothing, end equals p, and returning here also prevents an endless
        // loop. A value such as 1e39 is finite as a double but too large for the float cast below.
        if (end == p || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
        out.push_back(static_cast<float>(v));
        p = end;
    }
    return out.size() == expected;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/hero.plist" gives "ui/",
// and a bare name gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withoutExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "v1.2/hero" stays whole while
    // "ui/hero.plist" becomes "ui/hero".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

// ---- SpriteFrame ----

SpriteFrame::SpriteFrame(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : textureFile_(textureFile),
      rect_(rect),
      rotated_(rotated),
      offset_(offset),
      originalSize_(originalSize) {
    // One side that is zero or negative replaces both, so 0 x 40 becomes the rectangle's own size.
    if (originalSize_.width <= 0.f || originalSize_.height <= 0.f) originalSize_ = rect.size;
}

Ref<SpriteFrame> SpriteFrame::create(const std::string& textureFile, const Rect& rect, bool rotated,
                                     const Vec2& offset, const Size& originalSize) {
    return makeRef<SpriteFrame>(textureFile, rect, rotated, offset, originalSize);
}

Ref<SpriteFrame> SpriteFrame::clone() const {
    Ref<SpriteFrame> copy = create(textureFile_, rect_, rotated_, offset_, originalSize_);
    // The constructor takes neither name nor sheet, so they are copied separately.
    copy->name_ = name_;
    copy->sheet_ = sheet_;
    return copy;
}

// ---- SpriteFrameCache ----

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();  // lives for the process
    return instance;
}

// Must give the same key that addSpriteFramesWithFile stores, the resolved path. The fallback
// finds sheets added from content under a name that matches no file.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::isLoaded(const std::string& plist) const {
    return sheets_.count(sheetKey(plist)) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: sheet not found: %s", plist.c_str());
        return false;
    }
    // A sheet already present is not read again; it has to be removed before changed contents can
    // be loaded.
    if (sheets_.count(full)) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(full);
    return addSpriteFramesWithFileContent(text, full, withoutExtension(full) + ".png");
}

bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistText,
                                                      const std::string& sheetName,
                                                      const std::string& textureFile) {
    if (sheets_.count(sheetName)) return true;
    ValueMap root = readPlistFromString(plistText);
    auto framesIt = root.find("frames");
    if (framesIt == root.end() || framesIt->second.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: sheet %s has no \"frames\" map", sheetName.c_str());
        return false;
    }

    // The texture named in the metadata wins over the caller's argument. A relative name is taken
    // from the sheet's directory: "ui.png" in "a/b/menu.plist" gives "a/b/ui.png".
    std::string page = textureFile;
    auto metaIt = root.find("metadata");
    if (metaIt != root.end()) {
        const ValueMap& meta = metaIt->second.asValueMap();
        auto tex = meta.find("textureFileName");
        if (tex != meta.end() && !tex->second.asString().empty()) {
            std::string name = tex->second.asString();
            page = name[0] == '/' ? name : directoryOf(sheetName) + name;
        }
    }
    if (page.empty()) page = withoutExtension(sheetName) + ".png";

    // Registers the sheet before its frames are read, so it counts as loaded even if every frame
    // is skipped. The earlier failure returns leave no entry, so a later attempt can still
    // succeed.
    std::set<std::string>& names = sheets_[sheetName];
    std::vector<float> nums;
    for (const auto& entry : framesIt->second.asValueMap()) {
        const std::string& name = entry.first;
        if (entry.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame %s of %s is not a map; skipped", name.c_str(), sheetName.c_str());
            continue;
        }
        const ValueMap& f = entry.second.asValueMap();
        // Returns a reference into the map or to the shared null value, so optional keys can be
        // tested with isNull.
        auto get = [&f](const char* key) -> const Value& {
            auto it = f.find(key);
            return it == f.end() ? Value::Null : it->second;
        };
        if (!parseNumbers(get("frame").asString(), 4, nums) || nums[2] < 0.f || nums[3] < 0.f) {
            log("SpriteFrameCache: frame %s of %s has a malformed \"frame\" rectangle; skipped", name.c_str(),
                sheetName.c_str());
            continue;
        }
        // Copied out now because nums is reused for the offset and the source size.
        Rect rect(nums[0], nums[1], nums[2], nums[3]);
        Vec2 offset;
        const Value& off = get("offset");
        if (!off.isNull()) {
            if (parseNumbers(off.asString(), 2, nums))
                offset = Vec2(nums[0], nums[1]);
            else
                log("SpriteFrameCache: frame %s of %s has a malformed \"offset\"; using 0,0", name.c_str(),
                    sheetName.c_str());
        }
        Size source = rect.size;
        const Value& src = get("sourceSize");
        if (!src.isNull()) {
            // Zero is accepted here, but the SpriteFrame constructor then falls back to the
            // rectangle's size.
            if (parseNumbers(src.asString(), 2, nums) && nums[0] >= 0.f && nums[1] >= 0.f)
                source = Size(nums[0], nums[1]);
            else
                log("SpriteFrameCache: frame %s of %s has a malformed \"sourceSize\"; using the frame's size",
                    name.c_str(), sheetName.c_str());
        }
        const Value& rot = get("rotated");
        // Only a real boolean turns the frame; any other type counts as not rotated.
        bool rotated = rot.getType() == Value::Type::BOOLEAN ? rot.asBool() : false;

        Ref<SpriteFrame> frame = SpriteFrame::create(page, rect, rotated, offset, source);
        frame->setName(name);
        frame->setSheet(sheetName);
        // A name owned by another sheet moves to this one.
        auto old = frames_.find(name);
        // Without this the former sheet would go on listing a name it no longer supplies. A reload
        // within the same sheet needs no erase.
        if (old != frames_.end() && old->second->getSheet() != sheetName) {
            auto owner = sheets_.find(old->second->getSheet());
            if (owner != sheets_.end()) owner->second.erase(name);
        }
        // Releases the cache's reference to the former frame; sprites showing it hold their own.
        frames_[name] = frame;
        names.insert(name);
    }
    return true;
}

// Shares the caller's frame instead of copying it, and renames it to match the key.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        log("SpriteFrameCache: null frame for %s ignored", name.c_str());
        return;
    }
    auto old = frames_.find(name);
    if (old != frames_.end() && !old->second->getSheet().empty()) {
        auto owner = sheets_.find(old->second->getSheet());
        if (owner != sheets_.end()) owner->second.erase(name);
    }
    frame->setName(name);
    frames_[name] = frame;
}

// The pointer is borrowed from the cache. A caller that needs the frame after its removal must
// hold a Ref, as Sprite does.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        log("SpriteFrameCache: frame not found: %s", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheets_.find(sheetKey(plist));
    if (it == sheets_.end()) return;
    for (const auto& name : it->second) {
        auto f = frames_.find(name);
        // The owner is compared again, so a frame that now belongs to another sheet survives even
        // if its name is still listed here.
        if (f != frames_.end() && f->second->getSheet() == it->first) frames_.erase(f);
    }
    // Comes last because the loop reads both the key and the names through this iterator.
    sheets_.erase(it);
}

// The sheet itself stays registered, so loading it again does not bring this frame back unless the
// sheet is removed first.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto f = frames_.find(name);
    if (f == frames_.end()) return;
    auto owner = sheets_.find(f->second->getSheet());
    if (owner != sheets_.end()) owner->second.erase(name);
    frames_.erase(f);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
}

// Names come out sorted, as the set keeps them. An unknown sheet and one without frames both give
// an empty list.
std::vector<std::string> SpriteFrameCache::getFrameNamesOfSheet(const std::string& plist) const {
    auto it = sheets_.find(sheetKey(plist));
    if (it == sheets_.end()) return {};
    return std::vector<std::string>(it->second.begin(), it->second.end());
}

}  // namespace engine
