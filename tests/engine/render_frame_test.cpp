// What the renderer draws: a known scene's colours where its nodes are, the
// written PNG, transforms, drawing order, cascading, nine-slice, clipping,
// progress bars, fades and missing pages.
#include <SDL_image.h>

#include <functional>

#include "engine/nodes/label.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "render_fixture.h"

using namespace engine;
using namespace rtest;

namespace {

// Differs from black and from the quadrant colours, so a pixel showing the backdrop can be told
// from a cleared one and from a drawn one.
const Color4B kGrey(80, 80, 80, 255);

// Both variants must look the same on screen: the turned one reads a second 32 x 32 square of the
// page, at x = 32, and the last argument says its picture is stored turned. At scale 4 the sprite
// covers x 256..384 and y 504..632.
Ref<Sprite> quadSprite(bool rotatedPage = false) {
    Ref<SpriteFrame> f = rotatedPage ? SpriteFrame::create("sheet.png", Rect(32, 0, 32, 32), true)
                                     : SpriteFrame::create("sheet.png", Rect(0, 0, 32, 32));
    Ref<Sprite> s = Sprite::createWithSpriteFrame(f.get());
    s->setPosition(320, 568);
    s->setScale(4.f);  // 128 x 128 on screen, quadrants 64 x 64
    return s;
}

// The layer fills the whole 640 x 1136 design area, and z -100 keeps it behind whatever a test
// adds later with the default order.
Ref<Node> greyRoot() {
    Ref<Node> root = Node::create();
    root->addChild(LayerColor::create(kGrey, 640, 1136).get(), -100);
    return root;
}

// The four quadrant centres of a 128 x 128 sprite at (320, 568), as
// top-left, top-right, bottom-left, bottom-right.
const Vec2 kQuadrants[4] = {{288, 600}, {352, 600}, {288, 536}, {352, 536}};

}  // namespace

// Reads the colours back from the PNG and not from the renderer, so row order, channel order and
// picture size of the writer are checked along with the drawing.
TEST_F(RenderTest, KnownSceneHasItsColoursInTheWrittenPicture) {
    Ref<Node> root = greyRoot();
    root->addChild(quadSprite().get());
    Ref<Label> label = Label::createWithBMFont("font.fnt", "AB");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(100, 900);
    label->setColor(Color3B(255, 0, 0));
    root->addChild(label.get());
    draw(root.get());

    const std::string png = path("shot.png");
    // An assertion and not an expectation, because everything below reads this file.
    ASSERT_TRUE(renderer_->writePNG(png));
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader chooses the surface format from the file. png_at reads each pixel as one 32-bit
    // value, so the surface must first be brought to a format with four bytes per pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed before the check below, so a failed conversion does not leak the loaded surface.
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 1136);
    auto png_at = [&](float x, float y) {
        // Design y grows upwards while picture rows grow downwards: y = 600 reads row 536. y must
        // be above 0, since 0 would give row 1136, one past the last.
        const int px = static_cast<int>(x), py = 1136 - static_cast<int>(y);
        // The pitch counts bytes and may include padding, so the row offset is added to a byte
        // pointer before the cast to 32-bit pixels.
        const uint32_t v =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + py * s->pitch)[px];
        uint8_t r, g, b, a;
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return Color4B(r, g, b, a);
    };
    // Same order as kQuadrants: top-left, top-right, bottom-left, bottom-right.
    const Color4B want[4] = {kRed, kGreen, kBlue, kYellow};
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(png_at(kQuadrants[q].x, kQuadrants[q].y), want[q]) << "quadrant " << q;
    EXPECT_EQ(png_at(10, 10), kGrey);
    // The sprite's right edge is at 320 + 64 = 384, so x = 390 lies 6 pixels outside.
    EXPECT_EQ(png_at(320 + 70, 568), kGrey) << "just right of the sprite";
    // Label: the block has 40 lines, A's glyph 5..35 from the top; 20 wide, advance 24.
    EXPECT_EQ(png_at(110, 920), kRed) << "in A";
    // A covers x 100..120 and B starts at 100 + 24 = 124, so 122 falls in the 4-pixel gap.
    EXPECT_EQ(png_at(122, 920), kGrey) << "between A and B";
    EXPECT_EQ(png_at(134, 920), kRed) << "in B";
    // The block spans y 900..940 and its top 5 lines are empty, so the glyphs end at y = 935 and
    // 938 still shows the backdrop.
    EXPECT_EQ(png_at(110, 938), kGrey) << "above the glyphs";
    SDL_FreeSurface(s);
}

// The scene is drawn first, so the missing folder is what makes the write fail. The failure has to
// come back as false.
TEST_F(RenderTest, WritingToAMissingFolderFails) {
    Ref<Node> root = greyRoot();
    draw(root.get());
    EXPECT_FALSE(renderer_->writePNG(path("no/such/folder/shot.png")));
}

TEST_F(RenderTest, TransformsMoveTheQuadrants) {
    // Which colour lands on each screen quadrant (TL, TR, BL, BR).
    struct Case {
        const char* name;
        // Runs after quadSprite has set position and scale, so a change such as setScaleX(-4)
        // replaces just the x factor and leaves y at 4.
        std::function<void(Sprite*)> change;
        bool rotatedPage;
        Color4B want[4];
    };
    // A clockwise quarter turn moves bottom-left to top-left, top-left to top-right, bottom-right
    // to bottom-left and top-right to bottom-right, hence blue, red, yellow, green. A flip works
    // on the upright picture, even when the page stores it turned: flipping along the stored axis
    // would swap top and bottom in the last case and give blue, yellow, red, green.
    const Case cases[] = {
        {"plain", [](Sprite*) {}, false, {kRed, kGreen, kBlue, kYellow}},
        {"page stored turned", [](Sprite*) {}, true, {kRed, kGreen, kBlue, kYellow}},
        {"rotation 90 clockwise",
         [](Sprite* s) { s->setRotation(90.f); },
         false,
         {kBlue, kRed, kYellow, kGreen}},
        {"flip x", [](Sprite* s) { s->setFlippedX(true); }, false, {kGreen, kRed, kYellow, kBlue}},
        {"flip y", [](Sprite* s) { s->setFlippedY(true); }, false, {kBlue, kYellow, kRed, kGreen}},
        {"negative scale x", [](Sprite* s) { s->setScaleX(-4.f); }, false, {kGreen, kRed, kYellow, kBlue}},
        {"flip x of a turned page",
         [](Sprite* s) { s->setFlippedX(true); },
         true,
         {kGreen, kRed, kYellow, kBlue}},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so no rotation or flip carries over to the next.
        Ref<Node> root = greyRoot();
        Ref<Sprite> s = quadSprite(c.rotatedPage);
        c.change(s.get());
        root->addChild(s.get());
        draw(root.get());
        // The samples lie 32 pixels from the quadrants' edges, so blending at the seams cannot
        // reach them; near() leaves room for rounding.
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(near(at(kQuadrants[q].x, kQuadrants[q].y), c.want[q]))
                << c.name << ", quadrant " << q << ": " << at(kQuadrants[q].x, kQuadrants[q].y);
    }
}

TEST_F(RenderTest, ParentChainPlacesTheSprite) {
    // Parent moved and scaled: the sprite follows its world transform.
    Ref<Node> root = greyRoot();
    Ref<Node> parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.f);
    Ref<Sprite> s = quadSprite();
    s->setPosition(50, 50);
    s->setScale(1.f);  // 64 x 64 on screen around (200, 300)
    parent->addChild(s.get());
    root->addChild(parent.get());
    draw(root.get());
    // The centre is 100 + 2 * 50 = 200 across and 200 + 2 * 50 = 300 up. The sprite covers x
    // 168..232 and y 268..332, so this point is the middle of its top-left quadrant.
    EXPECT_EQ(at(184, 316), kRed);
    EXPECT_EQ(at(216, 284), kYellow);
    // 8 pixels past the right edge at x = 232; a sprite that kept its own scale of 4 would cover
    // this point.
    EXPECT_EQ(at(240, 300), kGrey);
}

TEST_F(RenderTest, OrderVisibilityAndCascading) {
    struct Case {
        const char* name;
        // Called once the tree is complete, so each change has to act on a child that is already
        // attached.
        std::function<void(Node* parent, LayerColor* child)> setUp;
        Color4B want;
    };
    // A white parent layer holding a red child of the same size.
    const Case cases[] = {
        {"child above", [](Node*, LayerColor*) {}, kRed},
        {"child with z < 0 below its parent", [](Node*, LayerColor* c) { c->setLocalZOrder(-1); }, kWhite},
        {"hidden child", [](Node*, LayerColor* c) { c->setVisible(false); }, kWhite},
        {"hidden parent hides its subtree", [](Node* p, LayerColor*) { p->setVisible(false); }, kGrey},
        {"child opacity 0", [](Node*, LayerColor* c) { c->setOpacity(0); }, kWhite},
        {"parent opacity without cascading", [](Node* p, LayerColor*) { p->setOpacity(0); }, kRed},
        {"parent opacity 0 cascading",
         [](Node* p, LayerColor*) {
             // Opacity is set before cascading is switched on, so switching it on must pass down
             // the value already there, not just later changes.
             p->setOpacity(0);
             p->setCascadeOpacityEnabled(true);
         },
         kGrey},
        {"child half opacity over white", [](Node*, LayerColor* c) { c->setOpacity(128); },
         Color4B(255, 127, 127, 255)},
        {"parent colour cascading tints the child",
         [](Node* p, LayerColor*) {
             // Tinting multiplies channel by channel: blue (0, 0, 255) times red (255, 0, 0)
             // leaves 0 in each channel, which is black.
             p->setColor(Color3B(0, 0, 255));
             p->setCascadeColorEnabled(true);
         },
         kBlack},
        {"child colour is its own", [](Node*, LayerColor* c) { c->setColor(Color3B(0, 255, 0)); }, kGreen},
    };
    // Both layers cover 200..300 on each axis, so the pixel at (250, 250) shows whichever is drawn
    // last: red for the child, white for the parent, grey if neither is visible. At child opacity
    // 128 the white beneath keeps 127/255 of its green and blue, which gives (255, 127, 127).
    for (const Case& c : cases) {
        Ref<Node> root = greyRoot();
        Ref<LayerColor> parent = LayerColor::create(kWhite, 100, 100);
        parent->setPosition(200, 200);
        Ref<LayerColor> child = LayerColor::create(kRed, 100, 100);
        parent->addChild(child.get());
        root->addChild(parent.get());
        c.setUp(parent.get(), child.get());
        draw(root.get());
        EXPECT_TRUE(near(at(250, 250), c.want)) << c.name << ": " << at(250, 250);
    }
}

TEST_F(RenderTest, NineSliceKeepsItsCorners) {
    Ref<Node> root = greyRoot();
    // The second rectangle is the stretchable centre in frame pixels. In a 30 x 30 frame it leaves
    // a border of 10 on each side.
    Ref<Scale9Sprite> nine = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::create("sheet.png", Rect(0, 32, 30, 30)).get(), Rect(10, 10, 10, 10));
    nine->setAnchorPoint(Vec2::ZERO);
    nine->setPosition(100, 100);
    // Corners stay 10 x 10 and the rest stretches: columns split at x 110 and 210, rows at y 110
    // and 180, and the whole ends at (220, 190).
    nine->setPreferredSize(Size(120, 90));
    root->addChild(nine.get());
    draw(root.get());
    EXPECT_EQ(at(105, 105), kRed) << "bottom-left corner";
    EXPECT_EQ(at(215, 185), kRed) << "top-right corner";
    // If the frame were simply scaled, its corner would be 120 / 3 = 40 pixels wide and this point
    // would be red.
    EXPECT_EQ(at(112, 105), kGreen) << "bottom edge, just past the 10-pixel corner";
    EXPECT_EQ(at(160, 105), kGreen) << "bottom edge";
    EXPECT_EQ(at(105, 145), kGreen) << "left edge";
    EXPECT_EQ(at(160, 145), kBlue) << "centre";
    EXPECT_EQ(at(225, 145), kGrey) << "outside";
}

TEST_F(RenderTest, ClippingLayoutCutsItsChildren) {
    // The run without clipping shows that the grey at (250, 250) comes from the clip and not from
    // a child that was never drawn there.
    for (bool clipping : {true, false}) {
        Ref<Node> root = greyRoot();
        Ref<ui::Layout> layout = ui::Layout::create();
        layout->setContentSize(Size(100, 100));
        layout->setPosition(Vec2(100, 100));
        layout->setClippingEnabled(clipping);
        layout->addChild(LayerColor::create(kRed, 200, 200).get());
        root->addChild(layout.get());
        draw(root.get());
        EXPECT_EQ(at(150, 150), kRed);
        // The child reaches to (300, 300) but the layout ends at (200, 200), so this point is
        // inside the child and outside its parent.
        EXPECT_EQ(at(250, 250), clipping ? kGrey : kRed) << (clipping ? "clipped" : "not clipped");
    }
}

TEST_F(RenderTest, LayoutBackgroundColourAndOpacity) {
    Ref<Node> root = greyRoot();
    Ref<ui::Layout> layout = ui::Layout::create();
    layout->setContentSize(Size(100, 100));
    layout->setPosition(Vec2(100, 100));
    layout->setBackGroundColor(Color3B(0, 0, 255));
    layout->setBackGroundColorOpacity(255);
    root->addChild(layout.get());
    draw(root.get());
    EXPECT_EQ(at(150, 150), kBlue);
    // The same tree is drawn again, so the new opacity must reach the background without
    // rebuilding the layout.
    layout->setOpacity(0);  // widgets cascade their opacity
    draw(root.get());
    EXPECT_EQ(at(150, 150), kGrey);
}

TEST_F(RenderTest, LargeTranslucentFillsBlendLikeSmallOnes) {
    // Small fills are blended rectangles, large ones copies of a fill texture;
    // both must give the same colour over the same background.
    const Color4B kBack(40, 160, 220, 255);
    // The alphas lie below, near and above one half, and the colours differ in each channel, so a
    // rounding or channel error in either path shows up.
    for (Color4B fill : {Color4B(0, 0, 0, 128), Color4B(255, 200, 0, 77), Color4B(10, 250, 90, 200)}) {
        SCOPED_TRACE(testing::Message()
                     << int(fill.r) << "," << int(fill.g) << "," << int(fill.b) << " a" << int(fill.a));
        Ref<Node> root = Node::create();
        root->addChild(LayerColor::create(kBack, 640, 1136).get(), -100);
        Ref<LayerColor> small = LayerColor::create(fill, 40, 40);
        small->setPosition(20, 20);
        root->addChild(small.get());
        Ref<LayerColor> large = LayerColor::create(fill, 400, 400);
        large->setPosition(200, 500);
        root->addChild(large.get());
        draw(root.get());
        // The centres of the two fills: the small one covers 20..60 on both axes, the large one x
        // 200..600 and y 500..900.
        const Color4B a = at(40, 40), b = at(400, 700);
        EXPECT_TRUE(near(a, b)) << int(a.r) << "," << int(a.g) << "," << int(a.b) << " vs " << int(b.r) << ","
                                << int(b.g) << "," << int(b.b);
        // Without this, two fills that both failed to draw would still match each other. Black at
        // alpha 128, for example, must turn (40, 160, 220) into about (20, 80, 110), well beyond
        // the tolerance of 10.
        EXPECT_FALSE(near(b, kBack, 10)) << "the large fill is drawn";
    }
}

TEST_F(RenderTest, BarsShowOnlyTheirPart) {
    // Bar timer from the left at 50 %: the left half (red and blue quadrants).
    Ref<Node> root = greyRoot();
    Ref<ProgressTimer> timer = ProgressTimer::create(
        Sprite::createWithSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 32, 32)).get()).get());
    timer->setType(ProgressTimer::Type::BAR);
    // Midpoint x = 0 pins the bar to its left edge, and the change rate (1, 0) lets the percentage
    // act on the width alone. At 50 % it covers x 256..320.
    timer->setMidpoint(Vec2(0.f, 0.5f));
    timer->setBarChangeRate(Vec2(1.f, 0.f));
    timer->setPercentage(50.f);
    timer->setPosition(320, 568);
    timer->setScale(4.f);
    root->addChild(timer.get());
    draw(root.get());
    EXPECT_EQ(at(kQuadrants[0].x, kQuadrants[0].y), kRed);
    EXPECT_EQ(at(kQuadrants[2].x, kQuadrants[2].y), kBlue);
    EXPECT_EQ(at(kQuadrants[1].x, kQuadrants[1].y), kGrey);
    EXPECT_EQ(at(kQuadrants[3].x, kQuadrants[3].y), kGrey);

    // Radial at 25 %: the sweep from twelve o'clock to three covers the top-right quadrant.
    timer->setType(ProgressTimer::Type::RADIAL);
    // The sweep turns about the midpoint, which the bar above left on the left edge, so it has to
    // go back to the centre.
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    // A quarter of the full turn, 90 degrees clockwise.
    timer->setPercentage(25.f);
    draw(root.get());
    EXPECT_EQ(at(kQuadrants[1].x, kQuadrants[1].y), kGreen);
    EXPECT_EQ(at(kQuadrants[0].x, kQuadrants[0].y), kGrey);
    EXPECT_EQ(at(kQuadrants[3].x, kQuadrants[3].y), kGrey);

    // Loading bar from the right at 50 %: the right half.
    Ref<Node> root2 = greyRoot();
    auto* cache = SpriteFrameCache::getInstance();
    // The loading bar finds a PLIST texture by frame name, so the frame must be in the cache
    // before the bar is created.
    cache->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 32, 32)).get(), "render_test_quad");
    Ref<ui::LoadingBar> bar = ui::LoadingBar::create("render_test_quad", ui::TextureResType::PLIST, 50.f);
    // The bar is pinned to its right edge and at 50 % covers x 320..384.
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    bar->setPosition(Vec2(320, 568));
    bar->setScale(4.f);
    root2->addChild(bar.get());
    draw(root2.get());
    EXPECT_EQ(at(kQuadrants[1].x, kQuadrants[1].y), kGreen);
    EXPECT_EQ(at(kQuadrants[3].x, kQuadrants[3].y), kYellow);
    EXPECT_EQ(at(kQuadrants[0].x, kQuadrants[0].y), kGrey);
    // The cache is a shared instance; the entry would otherwise stay visible to later tests.
    cache->removeSpriteFrameByName("render_test_quad");
}

TEST_F(RenderTest, FadeShowsTheOutgoingThenTheIncomingSceneUnderTheCover) {
    Ref<Scene> out = Scene::create();
    out->addChild(LayerColor::create(kRed, 640, 1136).get());
    Ref<Scene> in = Scene::create();
    in->addChild(LayerColor::create(kBlue, 640, 1136).get());
    Ref<TransitionFade> fade = TransitionFade::create(1.f, in.get(), Color3B(255, 255, 255));
    // Hands over the outgoing scene, which the steps before the halfway point need beneath the
    // cover.
    fade->begin(out.get());
    struct Step {
        // Counted from the step before, so the four entries stand at 0, 0.25, 0.5 and 0.75 s of
        // the one-second fade.
        int64_t micros;  // to advance
        Color4B want;
    };
    // Cover opacity: 0 -> 255 over the first half, back to 0 over the second.
    const Step steps[] = {{0, kRed},
                          {250000, Color4B(255, 127, 127, 255)},
                          {250000, kWhite},
                          {250000, Color4B(127, 127, 255, 255)}};
    // The steps share one transition and depend on their order. At 0.25 s the white cover is half
    // opaque, so red becomes (255, 127, 127); at 0.5 s it hides everything, which masks the change
    // of scene.
    for (const Step& s : steps) {
        fade->advance(s.micros);
        draw(fade.get());
        EXPECT_TRUE(near(at(320, 568), s.want)) << "progress " << fade->getProgress() << ": " << at(320, 568);
    }
}

TEST_F(RenderTest, MissingPageDrawsNothing) {
    // No grey layer here, because its own draw would make the expected count of 0 impossible.
    Ref<Node> root = Node::create();
    Ref<Sprite> s =
        Sprite::createWithSpriteFrame(SpriteFrame::create("missing.png", Rect(0, 0, 32, 32)).get());
    s->setPosition(320, 568);
    root->addChild(s.get());
    Ref<Label> label = Label::createWithBMFont("missing.fnt", "AB");
    root->addChild(label.get());
    draw(root.get());
    draw(root.get());  // the second frame does not look the file up again (one log line)
    EXPECT_EQ(renderer_->getDrawCount(), 0);
    EXPECT_EQ(at(320, 568), kBlack);
}

TEST_F(RenderTest, DrawFrameShowsTheRunningScene) {
    auto* director = Director::getInstance();
    // The director is shared between tests, so earlier state is dropped first; the view is set
    // after the reset.
    director->reset();
    director->setOpenGLView(view_.get());
    Ref<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create(kGreen, 640, 1136).get());
    director->runWithScene(scene.get());
    // Takes no scene or view as arguments: it draws what the director is running at that moment.
    renderer_->drawFrame();
    EXPECT_EQ(at(320, 568), kGreen);
    // Ends the running scene for the last check and also leaves no scene behind for later tests.
    director->reset();
    renderer_->drawFrame();
    EXPECT_EQ(at(320, 568), kBlack) << "no scene: a black frame";
}
