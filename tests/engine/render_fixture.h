// Shared set-up of the renderer tests: a temporary resource folder with
// pages written by SDL (blocks of known colours), a font whose glyphs are
// solid blocks, a 640 x 1136 view, and an offscreen renderer to probe.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/nodes/bmfont.h"
#include "engine/render/renderer.h"
#include "engine/render/view_mapping.h"
#include "engine/scene/gl_view.h"

namespace rtest {

using engine::Color4B;

struct Block {
    SDL_Rect rect;
    Color4B color;
};

// Writes a PNG of w x h, transparent except for the blocks.
inline void writePage(const std::string& path, int w, int h, const std::vector<Block>& blocks) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (const Block& b : blocks)
        SDL_FillRect(s, &b.rect, SDL_MapRGBA(s->format, b.color.r, b.color.g, b.color.b, b.color.a));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255),
    kWhite(255, 255, 255, 255), kBlack(0, 0, 0, 255);

// "sheet.png" (64 x 64):
//   (0,0,32,32)   a picture in four 16 x 16 quadrants: top-left red, top-right
//                 green, bottom-left blue, bottom-right yellow;
//   (32,0,32,32)  the same picture stored turned a quarter turn clockwise;
//   (0,32,30,30)  a nine-slice picture: 10-pixel red corners, green edges,
//                 blue centre.
// "glyphs.png" (64 x 32): white blocks for the font "font.fnt": A at
//   (0,0,20,30), B at (20,0,20,30); space advances without a glyph.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("render_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        writePage(path("sheet.png"), 64, 64,
                  {{{0, 0, 16, 16}, kRed},
                   {{16, 0, 16, 16}, kGreen},
                   {{0, 16, 16, 16}, kBlue},
                   {{16, 16, 16, 16}, kYellow},
                   // turned clockwise: top-left goes to the top-right, and so on
                   {{48, 0, 16, 16}, kRed},
                   {{48, 16, 16, 16}, kGreen},
                   {{32, 0, 16, 16}, kBlue},
                   {{32, 16, 16, 16}, kYellow},
                   {{0, 32, 30, 30}, kGreen},
                   {{10, 42, 10, 10}, kBlue},
                   {{0, 32, 10, 10}, kRed},
                   {{20, 32, 10, 10}, kRed},
                   {{0, 52, 10, 10}, kRed},
                   {{20, 52, 10, 10}, kRed}});
        writePage(path("glyphs.png"), 64, 32, {{{0, 0, 20, 30}, kWhite}, {{20, 0, 20, 30}, kWhite}});
        std::ofstream(path("font.fnt")) << "info face=\"blocks\" size=32\n"
                                           "common lineHeight=40 base=32 scaleW=64 scaleH=32 pages=1\n"
                                           "page id=0 file=\"glyphs.png\"\n"
                                           "chars count=3\n"
                                           "char id=65 x=0 y=0 width=20 height=30 xoffset=0 yoffset=5 "
                                           "xadvance=24 page=0\n"
                                           "char id=66 x=20 y=0 width=20 height=30 xoffset=0 yoffset=5 "
                                           "xadvance=24 page=0\n"
                                           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 "
                                           "xadvance=24 page=0\n";
        engine::BMFontConfiguration::purgeCache();
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
        view_ = engine::GLView::create("test");
        view_->setFrameSize(640, 1136);
        view_->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::SHOW_ALL);
        renderer_ = engine::render::Renderer::createOffscreen(640, 1136);
        ASSERT_TRUE(renderer_);
    }
    void TearDown() override {
        renderer_.reset();
        engine::BMFontConfiguration::purgeCache();
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void draw(engine::Node* root) { renderer_->drawScene(root, *view_); }
    // The pixel under a design point.
    Color4B at(float x, float y) const {
        const engine::Vec2 p = engine::render::designToFramePixel(*view_, engine::Vec2(x, y));
        return renderer_->pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::filesystem::path dir_;
    std::vector<std::string> saved_;
    engine::Ref<engine::GLView> view_;
    std::unique_ptr<engine::render::Renderer> renderer_;
};

inline bool near(const Color4B& a, const Color4B& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace rtest

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine
