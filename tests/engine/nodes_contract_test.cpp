// Bitmap-font letters in the cases the game relies on that the label tests
// leave open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

using NodesContractTest = SceneTest;

// ---- bitmap-font letters ----

// A font whose space characters have pictures of their own, as a hand-made
// font might: getLetter still gives null for them.
TEST_F(NodesContractTest, GetLetterIsNullForSpacesNewlinesAndMissingGlyphsWhateverTheFont) {
    const std::string dir = std::string(TEST_BINARY_DIR) + format("/letters-%d/", static_cast<int>(getpid()));
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(dir));
    {
        std::ofstream out(dir + "spaces.fnt");
        out << "info face=\"Spaces\" size=20\n"
               "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
               "page id=0 file=\"spaces.png\"\n"
               "char id=32 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=9 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=12288 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=20 page=0\n"
               "char id=10 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=65 x=10 y=0 width=10 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n";
    }
    LogCapture quiet;
    // A=0, space=1, tab=2, ideographic space=3, newline=4, A=5, Z (missing)=6, A=7
    Ref<Label> label = Label::createWithBMFont(dir + "spaces.fnt", "A \t\xE3\x80\x80\nAZA");
    ASSERT_TRUE(label);
    struct {
        int index;
        bool letter;
    } const cases[] = {{0, true},  {1, false}, {2, false}, {3, false},
                       {4, false}, {5, true},  {6, false}, {7, true}};
    for (const auto& c : cases)
        EXPECT_EQ(label->getLetter(c.index) != nullptr, c.letter) << "index " << c.index;
    EXPECT_EQ(label->getStringNumLines(), 2);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
