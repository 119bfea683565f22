// The design-resolution policies on the frame: where the design area lands
// (show-all letterboxes, fixed-width fills), what is drawn outside it, and
// the mapping of window pixels back to design points for the mouse.
#include "engine/scene/layer.h"
#include "render_fixture.h"

using namespace engine;
using namespace rtest;

// Checks the placement arithmetic alone, so it needs a view but no renderer.
TEST(RenderView, PoliciesPlaceTheDesignArea) {
    struct Case {
        const char* name;
        float frameW, frameH;
        ResolutionPolicy policy;
        Rect area;  // design area in frame pixels, top-left origin
        Size design;
    };
    // Show-all takes the smaller of the two scales and centres the result: 768 x 1024 gives
    // min(1.2, 0.901), so the area is about 576.9 wide with bands of about 95.5. Fixed width
    // scales by width alone and changes the design height to fit: 320 / 640 = 0.5, and 800 / 0.5 =
    // 1600.
    const Case cases[] = {
        {"same size", 640, 1136, ResolutionPolicy::SHOW_ALL, Rect(0, 0, 640, 1136), Size(640, 1136)},
        {"show-all, wide frame: side bands", 1280, 1136, ResolutionPolicy::SHOW_ALL, Rect(320, 0, 640, 1136),
         Size(640, 1136)},
        {"show-all, small wide frame", 768, 1024, ResolutionPolicy::SHOW_ALL,
         Rect(768 / 2.f - 640 * (1024 / 1136.f) / 2.f, 0, 640 * (1024 / 1136.f), 1024), Size(640, 1136)},
        {"show-all, tall frame: top and bottom bands", 320, 1136, ResolutionPolicy::SHOW_ALL,
         Rect(0, 284, 320, 568), Size(640, 1136)},
        {"fixed width, tall frame", 320, 800, ResolutionPolicy::FIXED_WIDTH, Rect(0, 0, 320, 800),
         Size(640, 1600)},
        {"fixed width, short frame", 640, 960, ResolutionPolicy::FIXED_WIDTH, Rect(0, 0, 640, 960),
         Size(640, 960)},
    };
    for (const Case& c : cases) {
        Ref<GLView> view = GLView::create("t");
        view->setFrameSize(c.frameW, c.frameH);
        view->setDesignResolutionSize(640, 1136, c.policy);
        const Rect area = render::designAreaInFramePixels(*view);
        EXPECT_NEAR(area.origin.x, c.area.origin.x, 0.01) << c.name;
        EXPECT_NEAR(area.origin.y, c.area.origin.y, 0.01) << c.name;
        EXPECT_NEAR(area.size.width, c.area.size.width, 0.01) << c.name;
        EXPECT_NEAR(area.size.height, c.area.size.height, 0.01) << c.name;
        EXPECT_EQ(view->getDesignResolutionSize(), c.design) << c.name;
        // Design corners land on the area's corners (y grows downwards in pixels).
        const Vec2 bl = render::designToFramePixel(*view, Vec2(0, 0));
        // Uses the expected design size and not 640 x 1136, because fixed width changes the
        // height.
        const Vec2 tr = render::designToFramePixel(*view, Vec2(c.design.width, c.design.height));
        EXPECT_NEAR(bl.x, area.getMinX(), 0.01) << c.name;
        // Design y = 0 is the bottom edge, which has the largest pixel y.
        EXPECT_NEAR(bl.y, area.getMaxY(), 0.01) << c.name;
        EXPECT_NEAR(tr.x, area.getMaxX(), 0.01) << c.name;
        EXPECT_NEAR(tr.y, area.getMinY(), 0.01) << c.name;
        // And the mouse goes back to the same design points.
        const Vec2 back =
            render::framePixelToDesign(*view, render::designToFramePixel(*view, Vec2(123, 456)));
        // x and y differ, so swapped axes or a missed vertical flip would not survive the round
        // trip.
        EXPECT_NEAR(back.x, 123, 0.01) << c.name;
        EXPECT_NEAR(back.y, 456, 0.01) << c.name;
    }
}

TEST(RenderView, DrawingStaysInsideTheDesignArea) {
    struct Case {
        int frameW, frameH;
        ResolutionPolicy policy;
        // Both are frame pixels from the top-left; a negative band x marks a policy that leaves no
        // band to sample.
        SDL_Point inside, band;
    };
    // The areas are columns 320..960 in the first case and rows 284..852 in the second, so x = 100
    // and y = 100 fall in bands. In the third, row 5 must be filled; show-all would start the
    // picture only at row 116.
    const Case cases[] = {
        {1280, 1136, ResolutionPolicy::SHOW_ALL, {640, 568}, {100, 568}},
        {320, 1136, ResolutionPolicy::SHOW_ALL, {160, 568}, {160, 100}},
        {320, 800, ResolutionPolicy::FIXED_WIDTH, {160, 5}, {-1, -1}},
    };
    for (const Case& c : cases) {
        Ref<GLView> view = GLView::create("t");
        view->setFrameSize(static_cast<float>(c.frameW), static_cast<float>(c.frameH));
        view->setDesignResolutionSize(640, 1136, c.policy);
        auto renderer = render::Renderer::createOffscreen(c.frameW, c.frameH);
        // Creation can give an empty result, so this stops the test before the pointer is used.
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->width(), c.frameW);
        EXPECT_EQ(renderer->height(), c.frameH);
        // A layer much larger than the design area: the bands stay black.
        Ref<Node> root = Node::create();
        Ref<LayerColor> layer = LayerColor::create(kRed, 4000, 4000);
        // Covers -2000..2000 in design points on both axes, enough to reach over every band if
        // nothing held it back.
        layer->setPosition(-2000, -2000);
        root->addChild(layer.get());
        renderer->drawScene(root.get(), *view);
        EXPECT_EQ(renderer->pixelAt(c.inside.x, c.inside.y), kRed);
        if (c.band.x >= 0) {
            EXPECT_EQ(renderer->pixelAt(c.band.x, c.band.y), kBlack);
        }
    }
}

// One bad width and one bad height, zero and negative: each must give an empty result and not a
// renderer.
TEST(RenderView, OffscreenSizeMustBeUsable) {
    EXPECT_FALSE(render::Renderer::createOffscreen(0, 100));
    EXPECT_FALSE(render::Renderer::createOffscreen(100, -1));
}
