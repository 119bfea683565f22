// Sprite frames and the shared cache of frames from sprite sheets.
//
// A sprite frame names a rectangle of a picture file (a sheet page or a
// plain picture): where it lies in the page, whether it is stored turned a
// quarter turn, how far the trimmed rectangle sits from the centre of the
// untrimmed picture (offset) and the untrimmed size (original size).
//
// Sheets are property lists in this format:
//   "frames"   -> { frameName -> {
//                     "frame":      "{{x,y},{w,h}}"  rectangle in the page, unrotated size
//                     "offset":     "{x,y}"          trimmed centre minus untrimmed centre
//                     "rotated":    bool             stored turned 90 degrees clockwise
//                                                    (then the page area is h wide, w high)
//                     "sourceSize": "{w,h}"          untrimmed size (default: the frame's w,h)
//                   } }
//   "metadata" -> { "textureFileName": "x.png"        page file, relative to the sheet's folder
//                   "size":            "{w,h}" }      page size
// A sheet without "metadata" uses its own name with ".png" as the page.
//
// Rules:
// - Frame names are global: a frame of a later sheet replaces an earlier one
//   of the same name.
// - Adding a sheet that is already loaded is a no-op (a cache look-up).
// - A missing or malformed sheet loads nothing and logs one line; a frame
//   entry with a malformed rectangle is skipped with one line.
// - getSpriteFrameByName of an unknown name gives null and logs one line;
//   hasSpriteFrame asks without logging.
// - removeSpriteFramesFromFile removes the frames that sheet added (unless a
//   later sheet has replaced them).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

class SpriteFrame : public RefCounted {
public:
    static Ref<SpriteFrame> create(const std::string& textureFile, const Rect& rect, bool rotated = false,
                                   const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size::ZERO);

    // originalSize of zero (either side) means the rectangle's size.
    SpriteFrame(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                const Size& originalSize);

    // The name under which the cache holds it ("" for a frame made by hand).
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // The page or picture file, resolved when found, else as written.
    const std::string& getTextureFilename() const { return textureFile_; }
    // The sheet it came from ("" when made by hand).
    const std::string& getSheet() const { return sheet_; }
    void setSheet(const std::string& sheet) { sheet_ = sheet; }

    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }

    Ref<SpriteFrame> clone() const;

private:
    std::string name_;
    std::string textureFile_;
    std::string sheet_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of the sheet. True when the sheet is loaded
    // (now or before); false (one log line) when it cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same from plist text already in memory; `sheetName` is the key
    // for isLoaded and removal, `textureFile` the page when the text has no
    // metadata.
    bool addSpriteFramesWithFileContent(const std::string& plistText, const std::string& sheetName,
                                        const std::string& textureFile = std::string());
    bool isLoaded(const std::string& plist) const;

    // Adds or replaces one frame under `name` (the frame takes the name).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null and one log line when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;

    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    // Every frame and every sheet (tests, memory warnings).
    void removeSpriteFrames();

    size_t getFrameCount() const { return frames_.size(); }
    // Names of the frames a loaded sheet added, sorted; empty when not loaded.
    std::vector<std::string> getFrameNamesOfSheet(const std::string& plist) const;

private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;

    std::map<std::string, Ref<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> sheets_;  // sheet key -> frame names
};

}  // namespace engine
