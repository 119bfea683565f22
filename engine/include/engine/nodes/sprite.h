// A Sprite shows one picture: a frame of the shared sprite-frame cache or a
// whole picture file.
//
// Headless, pictures are not decoded: a picture file's size comes from its
// header (PNG, and JPEG as well); a file that is missing or whose size
// cannot be read gives a 0 x 0 sprite and one log line. A missing frame gives
// an empty sprite (no frame, 0 x 0) and one log line. Creation never fails
// on missing assets, so game code can go on placing the sprite.
//
// Rules:
// - The content size is the frame's original (untrimmed) size, or the
//   picture's size; setTextureRect sets the shown rectangle and the content
//   size to the rectangle's size.
// - getSpriteFrameName() is the name of the frame shown ("" for a picture
//   file or an empty sprite); getTextureFilename() the page or picture file.
// - Flipping (setFlippedX/Y, kept by Node) mirrors the picture inside the
//   sprite's own rectangle; it does not move the node.
#pragma once

#include <string>

#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/node.h"

namespace engine {

// The pixel size of a PNG or JPEG picture from its header. False (no log)
// when the file is missing or not a picture we can read; `size` is then 0 x 0.
bool readPictureSize(const std::string& file, Size& size);

class Sprite : public Node {
public:
    static Ref<Sprite> create();
    static Ref<Sprite> create(const std::string& pictureFile);
    // A part of a picture file.
    static Ref<Sprite> create(const std::string& pictureFile, const Rect& rect);
    static Ref<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // Null gives an empty sprite and a log line.
    static Ref<Sprite> createWithSpriteFrame(SpriteFrame* frame);

    Sprite();
    const char* getClassName() const override { return "Sprite"; }

    // Shows a picture file (whole); a missing file leaves the sprite empty (0 x 0) with a log line.
    void setTexture(const std::string& pictureFile);
    // A missing name leaves the sprite as it was, with a log line.
    void setSpriteFrame(const std::string& frameName);
    // Null leaves the sprite as it was, with a log line.
    virtual void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Whether `frame` is the frame shown (same page, rectangle and name).
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    std::string getSpriteFrameName() const;
    const std::string& getTextureFilename() const { return textureFile_; }
    // Whether it shows anything (a frame or a picture file that was found).
    bool hasPicture() const { return hasPicture_; }

    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return textureRect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

private:
    void clearPicture();

    Ref<SpriteFrame> frame_;
    std::string textureFile_;
    Rect textureRect_;
    bool rectRotated_ = false;
    bool hasPicture_ = false;
};

}  // namespace engine
