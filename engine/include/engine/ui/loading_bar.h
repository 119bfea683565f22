// LoadingBar: a picture shown in part, from one side, by a percent (0 to
// 100, clamped; non-finite values are refused with a log line). Direction
// LEFT grows from the left edge, RIGHT from the right edge; getShownRect()
// is the part a renderer draws.
#pragma once

#include <string>

#include "engine/ui/picture.h"
#include "engine/ui/widget.h"

namespace engine {
namespace ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static Ref<LoadingBar> create();
    static Ref<LoadingBar> create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                                  float percent = 0.f);

    LoadingBar();
    const char* getClassName() const override { return "LoadingBar"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return picture_.name(); }
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    // The part of the content rectangle that is shown, in content space.
    Rect getShownRect() const;

    Node* getVirtualRenderer() const override { return picture_.renderer(); }
    Size getVirtualRendererSize() const override { return picture_.originalSize(); }

protected:
    void onSizeChanged() override;

private:
    Picture picture_;
    float percent_ = 0.f;
    Direction direction_ = Direction::LEFT;
};

}  // namespace ui
}  // namespace engine
