/*
 * Holds a sprite's picture as data: a file path, a rectangle in that file, a turned flag and an
 * optional shared frame. Setting a file or a frame first clears the old picture and ends by
 * setting the content size, so the node's size follows its picture. File sizes are read straight
 * from PNG or JPEG headers, without decoding pixels. A picture that cannot be found or measured is
 * logged and leaves a sprite of zero size.
 */
#include "engine/nodes/sprite.h"

#include <fstream>
#include <iterator>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"

namespace engine {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

// Writes size only on success, so readPictureSize can go on to try JPEG. The 24 bytes cover the
// signature, the chunk length, the type at 12, the width at 16 and the height at 20.
bool pngSize(const std::string& data, Size& size) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 24) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    for (int i = 0; i < 8; ++i)
        if (p[i] != sig[i]) return false;
    if (data.compare(12, 4, "IHDR") != 0) return false;
    size = Size(static_cast<float>(be32(p + 16)), static_cast<float>(be32(p + 20)));
    return true;
}

bool jpegSize(const std::string& data, Size& size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t i = 2;
    // Keeps the marker and the two length bytes after it in range.
    while (i + 3 < n) {
        if (p[i] != 0xFF) return false;
        unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || i + 1 >= n) return false;
        uint32_t len = be16(p + i);
        if (len < 2) return false;
        // C4, C8 and CC lie inside the frame-header range but are not frame headers, so they carry
        // no dimensions.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // The segment holds length, precision, height at 3 and width at 5, so seven bytes are
            // needed.
            if (i + 7 > n) return false;
            size = Size(static_cast<float>(be16(p + i + 5)), static_cast<float>(be16(p + i + 3)));
            return true;
        }
        // The length counts its own two bytes, so this lands on the next marker.
        i += len;
    }
    return false;
}

}  // namespace

// Size is zero after every failure.
bool readPictureSize(const std::string& file, Size& size) {
    size = Size::ZERO;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pngSize(data, size) || jpegSize(data, size);
}

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(false);
}

Ref<Sprite> Sprite::create() { return createNode<Sprite>(); }

Ref<Sprite> Sprite::create(const std::string& pictureFile) {
    Ref<Sprite> s = create();
    if (s) s->setTexture(pictureFile);
    return s;
}

Ref<Sprite> Sprite::create(const std::string& pictureFile, const Rect& rect) {
    Ref<Sprite> s = create(pictureFile);
    // The rectangle is dropped when the file was not found; an unreadable file still counts as a
    // picture and takes it.
    if (s && s->hasPicture()) s->setTextureRect(rect);
    return s;
}

Ref<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Ref<Sprite> s = create();
    if (!s) return s;
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (f) s->setSpriteFrame(f);
    return s;
}

Ref<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Ref<Sprite> s = create();
    if (!s) return s;
    if (frame)
        s->setSpriteFrame(frame);
    else
        log("Sprite::createWithSpriteFrame: null frame; the sprite is empty");
    return s;
}

// Leaves the content size alone, so callers must set it afterwards.
void Sprite::clearPicture() {
    frame_.reset();
    textureFile_.clear();
    textureRect_ = Rect::ZERO;
    rectRotated_ = false;
    hasPicture_ = false;
}

void Sprite::setTexture(const std::string& pictureFile) {
    clearPicture();
    std::string full = FileUtils::getInstance()->fullPathForFilename(pictureFile);
    textureFile_ = full.empty() ? pictureFile : full;
    Size size;
    if (full.empty()) {
        log("Sprite: picture not found: %s", pictureFile.c_str());
    } else if (!readPictureSize(full, size)) {
        log("Sprite: cannot read the size of %s; using 0 x 0", pictureFile.c_str());
        hasPicture_ = true;
    } else {
        hasPicture_ = true;
    }
    textureRect_ = Rect(Vec2::ZERO, size);
    setContentSize(size);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (f) setSpriteFrame(f);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite::setSpriteFrame: null frame ignored");
        return;
    }
    // The argument may be the frame already shown, held only by frame_; this extra reference keeps
    // it alive through clearPicture.
    Ref<SpriteFrame> keep(frame);
    clearPicture();
    frame_ = keep;
    textureFile_ = frame->getTextureFilename();
    textureRect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    hasPicture_ = true;
    setContentSize(frame->getOriginalSize());
}

// A clone also matches, by name, file and rectangle, as long as the sprite's rectangle has not
// been changed by hand.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || !frame_) return false;
    return frame == frame_.get() ||
           (frame->getName() == frame_->getName() && frame->getTextureFilename() == textureFile_ &&
            frame->getRect() == textureRect_);
}

std::string Sprite::getSpriteFrameName() const { return frame_ ? frame_->getName() : std::string(); }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// Leaves frame_ set; the renderer ignores the frame's offset once the rectangles differ.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    textureRect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
}

}  // namespace engine
