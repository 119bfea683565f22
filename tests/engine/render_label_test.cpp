// A bitmap-font label's pixels sit where its letters' nodes are, and letters
// that game code took (getLetter) draw as their own sprites.
#include "engine/nodes/label.h"
#include "engine/scene/layer.h"
#include "render_fixture.h"

using namespace engine;
using namespace rtest;

namespace {

const Color4B kGrey(80, 80, 80, 255);

struct LabelScene {
    Ref<Node> root = Node::create();
    Ref<Label> label;
    explicit LabelScene(const std::string& text) {
        root->addChild(LayerColor::create(kGrey, 640, 1136).get(), -1);
        label = Label::createWithBMFont("font.fnt", text);
        label->setPosition(320, 568);
        root->addChild(label.get());
    }
    // A letter's centre in design points.
    Vec2 centreOf(int i) {
        Sprite* s = label->getLetter(i);
        return s ? s->convertToWorldSpace(Vec2(s->getContentSize().width / 2, s->getContentSize().height / 2))
                 : Vec2();
    }
};

}  // namespace

TEST_F(RenderTest, LetterPixelsSitAtTheLetterNodes) {
    struct Case {
        const char* text;
        float scale;
        float rotation;
        TextHAlignment align;
        float width;
    };
    const Case cases[] = {
        {"AB", 1.f, 0.f, TextHAlignment::LEFT, 0.f},
        {"AB BA", 2.f, 0.f, TextHAlignment::LEFT, 0.f},
        {"ABAB\nBA", 1.f, 0.f, TextHAlignment::CENTER, 0.f},
        {"ABABABAB", 1.f, 0.f, TextHAlignment::RIGHT, 100.f},  // wraps between letters
        {"AB", 1.5f, 30.f, TextHAlignment::LEFT, 0.f},
    };
    for (const Case& c : cases) {
        // First frame without touching the letters: the label draws its glyphs itself.
        LabelScene sc(c.text);
        sc.label->setAlignment(c.align);
        if (c.width > 0.f) sc.label->setWidth(c.width);
        sc.label->setScale(c.scale);
        sc.label->setRotation(c.rotation);
        draw(sc.root.get());
        std::vector<Vec2> centres;
        for (int i = 0; i < sc.label->getStringLength(); ++i) {
            // Taking a letter moves no pixel: the first frame already drew it there.
            centres.push_back(sc.label->getLetter(i) ? sc.centreOf(i) : Vec2(-1, -1));
        }
        for (size_t i = 0; i < centres.size(); ++i) {
            if (centres[i].x < 0) continue;
            EXPECT_EQ(at(centres[i].x, centres[i].y), kWhite) << c.text << " letter " << i;
        }
        draw(sc.root.get());  // now the letters are sprites
        for (size_t i = 0; i < centres.size(); ++i) {
            if (centres[i].x < 0) continue;
            EXPECT_EQ(at(centres[i].x, centres[i].y), kWhite) << c.text << " letter sprite " << i;
        }
    }
}

TEST_F(RenderTest, LettersTakenByGameCodeKeepTheirOwnLook) {
    LabelScene sc("ABA");
    sc.label->setColor(Color3B(0, 0, 255));
    const Vec2 a0 = sc.centreOf(0), b = sc.centreOf(1), a2 = sc.centreOf(2);
    sc.label->getLetter(1)->setVisible(false);  // a typewriter hides what it has not typed yet
    sc.label->getLetter(2)->setColor(Color3B(255, 0, 0));
    draw(sc.root.get());
    EXPECT_EQ(at(a0.x, a0.y), kBlue) << "the label's colour reaches its letters";
    EXPECT_EQ(at(b.x, b.y), kGrey) << "a hidden letter";
    EXPECT_EQ(at(a2.x, a2.y), Color4B(0, 0, 0, 255)) << "red letter under a blue label";
    sc.label->setOpacity(0);
    draw(sc.root.get());
    EXPECT_EQ(at(a0.x, a0.y), kGrey) << "the label's opacity reaches its letters";
}

TEST_F(RenderTest, TrueTypeTextDrawsInItsLetterSquares) {
    Ref<Node> root = Node::create();
    root->addChild(LayerColor::create(kGrey, 640, 1136).get(), -1);
    Ref<Label> label = Label::createWithTTF("■あ", "no-such-font.ttf", 40.f);
    label->setPosition(320, 568);
    root->addChild(label.get());
    draw(root.get());
    if (renderer_->getDrawCount() <= 1) GTEST_SKIP() << "no Japanese system font (fonts-ipafont-gothic)";
    // The black square glyph fills most of its 40 x 40 square, in the label's colour.
    Sprite* square = label->getLetter(0);
    const Vec2 c = square->convertToWorldSpace(Vec2(20, 20));
    EXPECT_EQ(at(c.x, c.y), kWhite);
    EXPECT_EQ(at(c.x, c.y + 30), kGrey) << "above the squares";
}
