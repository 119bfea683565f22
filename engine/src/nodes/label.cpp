/*
 * Turns a string into placed letter rectangles and keeps the sprites that show them in step.
 * Setters that affect the geometry store their value and rerun layout(), which measures the
 * characters, breaks them into lines, positions the block and then updates existing sprites.
 * getLetter() reads the result of the last layout and makes a sprite on first request. placed_ and
 * letters_ are both indexed by UTF-16 unit of text_, so one index means the same character in
 * both. Changing the font empties letters_ before the new layout.
 */
#include "engine/nodes/label.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/base/log.h"

namespace engine {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Characters that break anywhere (no spaces between words in these scripts).
bool isCJK(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Japanese line-start and line-end rules (kinsoku), full-width and
// half-width forms alike.
bool isIn(const char32_t* set, char32_t c) {
    return c && std::u32string_view(set).find(c) != std::u32string_view::npos;
}

// Closing marks: they may hang just past the wrap width (one at most).
bool isClosingMark(char32_t c) { return isIn(U"。、，．！？」』）】〉》・：；｡､｣･!?),.:;", c); }

// No line begins with a closing mark, a prolonged-sound mark or a small kana.
bool mayNotBeginLine(char32_t c) {
    return isClosingMark(c) || isIn(U"ー～〜~ｰぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｬｭｮｯ", c);
}

// No line ends with an opening mark.
bool mayNotEndLine(char32_t c) { return isIn(U"「『（(【〈《｢", c); }

// Working record of one code point inside layout(). Measuring fills everything down to advance;
// line breaking fills the results, which placing then reads.
struct Item {
    char32_t cp = 0;
    int index = 0;  // UTF-16 index
    // False for spaces, line breaks, characters the font lacks and glyphs with an empty rectangle.
    // Such items can move the pen but do not count towards a line's width and get no sprite.
    bool hasGlyph = false;
    bool space = false;
    Rect rect;
    int page = 0;
    float w = 0.f, h = 0.f, xOffset = 0.f, yOffset = 0.f, advance = 0.f;
    // results
    int line = 0;
    float x = 0.f;  // pen position in the line
};

}  // namespace

Label::Label() {
    // Letters follow the label's colour and opacity.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Label::~Label() = default;

Ref<Label> Label::create() { return createNode<Label>(); }

Ref<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                                   int maxLineWidth, const Vec2& imageOffset) {
    Ref<Label> l = create();
    if (!l) return l;
    // The fields are written directly, not through their setters, so that layout() runs once, from
    // setBMFontFilePath().
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth > 0 ? static_cast<float>(maxLineWidth) : 0.f;
    l->text_ = text;
    l->setBMFontFilePath(fntFile, imageOffset);
    return l;
}

Ref<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Ref<Label> l = create();
    if (!l) return l;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->width_ = dimensions.width > 0.f ? dimensions.width : 0.f;
    l->height_ = dimensions.height > 0.f ? dimensions.height : 0.f;
    l->text_ = text;
    l->setTTFFont(fontFile, fontSize);
    return l;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    type_ = LabelType::BMFONT;
    fontFile_ = fntFile;
    imageOffset_ = imageOffset;
    // A null font still goes through layout(): no letter is visible then, and the false returned
    // below tells the caller.
    font_ = BMFontConfiguration::cache(fntFile);  // logs a missing file
    // The missing-glyph message appears once per font, so a new font may report again.
    loggedMissingGlyph_ = false;
    // A new font draws every letter anew.
    for (auto& s : letters_)
        if (s) s->removeFromParent();
    letters_.clear();
    layout();
    return static_cast<bool>(font_);
}

void Label::setTTFFont(const std::string& fontFile, float fontSize) {
    type_ = LabelType::TTF;
    fontFile_ = fontFile;
    // layout() tests font_, not type_, before it applies kerning, so a bitmap font left here would
    // still shift TTF letters.
    font_.reset();
    fontSize_ = std::isfinite(fontSize) && fontSize > 0.f ? fontSize : 0.f;
    for (auto& s : letters_)
        if (s) s->removeFromParent();
    letters_.clear();
    layout();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

// Counts UTF-16 units, not visible letters: spaces and line breaks count, and a code point above
// U+FFFF counts twice.
int Label::getStringLength() const { return static_cast<int>(placed_.size()); }

int Label::getStringNumLines() const { return numLines_; }

void Label::setAlignment(TextHAlignment h) {
    hAlign_ = h;
    layout();
}
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    layout();
}
void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h); }
void Label::setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }

// NaN, infinity and negative values become 0, which layout() reads as "no limit".
static float nonNegative(float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; }

void Label::setWidth(float width) {
    width_ = nonNegative(width);
    layout();
}
void Label::setHeight(float height) {
    height_ = nonNegative(height);
    layout();
}
void Label::setDimensions(float width, float height) {
    width_ = nonNegative(width);
    height_ = nonNegative(height);
    layout();
}
void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = nonNegative(width);
    layout();
}

void Label::setLineHeight(float height) {
    // A bad height is refused and the old one kept, unlike the widths, which fall back to 0. Zero
    // is accepted and puts all lines at the same height.
    if (!std::isfinite(height) || height < 0.f) {
        log("Label::setLineHeight: %f refused", static_cast<double>(height));
        return;
    }
    lineHeight_ = height;
    layout();
}

float Label::getLineHeight() const {
    // A negative lineHeight_ means "not set", so the height comes from the font. setLineHeight()
    // refuses negative values, so it cannot bring this state back.
    if (lineHeight_ >= 0.f) return lineHeight_;
    if (type_ == LabelType::TTF) return fontSize_;
    return font_ ? font_->getLineHeight() : 0.f;
}

void Label::setAdditionalKerning(float space) {
    additionalKerning_ = std::isfinite(space) ? space : 0.f;
    layout();
}

void Label::setTextColor(const Color4B& color) {
    // The alpha is kept in textColor_ but not passed on: the node's colour takes the RGB part.
    textColor_ = color;
    setColor(color.rgb());
}

std::string Label::pageFile(int page) const {
    if (!font_) return std::string();
    auto it = font_->getPages().find(page);
    return it == font_->getPages().end() ? std::string() : it->second;
}

// Rebuilds placed_ from scratch out of text_ and the settings, so it may run after any change. The
// order of the stages matters: wrapping needs the measured advances, and alignment needs the final
// line widths and line count.
void Label::layout() {
    // ---- measure every character ----
    std::vector<Item> items;
    const std::u32string cps = utf8ToCodePoints(text_);
    int units = 0;
    missing_.clear();
    char32_t firstMissing = 0;
    for (char32_t cp : cps) {
        Item it;
        it.cp = cp;
        // A letter, a code point above U+FFFF and another letter get the indexes 0, 1 and 3, and
        // units ends at 4.
        it.index = units;
        units += utf16Units(cp);
        it.space = isSpace(cp);
        // Line breaks are not looked up in the font, so they are not reported as missing.
        if (cp == U'\n' || cp == U'\r') {
            items.push_back(it);
            continue;
        }
        if (type_ == LabelType::TTF) {
            // Each TTF character is measured as a square of fontSize_, so three letters at size 20
            // take 60 before extra kerning.
            it.advance = fontSize_;
            if (!it.space) {
                it.hasGlyph = true;
                it.w = it.h = fontSize_;
                it.rect = Rect(0.f, 0.f, fontSize_, fontSize_);
            }
        } else if (font_) {
            const BMFontGlyph* g = font_->glyph(static_cast<uint32_t>(cp));
            if (g) {
                it.advance = g->xAdvance;
                it.hasGlyph = !it.space && g->rect.size.width > 0.f && g->rect.size.height > 0.f;
                it.rect = g->rect;
                it.page = g->page;
                it.w = g->rect.size.width;
                it.h = g->rect.size.height;
                it.xOffset = g->xOffset;
                it.yOffset = g->yOffset;
            } else {
                // A missing character keeps a zero advance, so it leaves no gap beyond
                // additionalKerning_. A space the font lacks lands here too.
                missing_.push_back(it.index);
                if (!firstMissing) firstMissing = cp;
            }
        }
        items.push_back(it);
    }
    if (firstMissing && !loggedMissingGlyph_) {
        loggedMissingGlyph_ = true;
        // The text itself may hold line breaks: keep the log to one line.
        log("Label: font %s has no glyph for U+%04X (%zu missing in the text); skipped", fontFile_.c_str(),
            static_cast<unsigned>(firstMissing), missing_.size());
    }

    // ---- break into lines ----
    float wrap = width_ > 0.f ? width_ : maxLineWidth_;
    // With both limits set the tighter one wraps: width_ 300 and maxLineWidth_ 200 wrap at 200,
    // while the content stays 300 wide.
    if (width_ > 0.f && maxLineWidth_ > 0.f) wrap = std::min(width_, maxLineWidth_);
    int line = 0;
    float pen = 0.f;
    bool lineHasGlyph = false;
    char32_t prev = 0;
    // Holds one entry per line, line + 1 in all, so lineWidths[line] stays valid; newLine() must
    // keep the two in step.
    std::vector<float> lineWidths(1, 0.f);
    wrapBreaks_.clear();
    auto newLine = [&] {
        ++line;
        pen = 0.f;
        lineHasGlyph = false;
        // Clearing prev keeps the last letter of one line from kerning the first of the next.
        prev = 0;
        lineWidths.push_back(0.f);
    };
    // Puts an item at the pen and moves the pen on. With pen 30, kerning -2, advance 20 and extra
    // kerning 1, the item gets x 28 and the pen goes to 49. The line width follows the right edge
    // of drawn glyphs, not the pen, so trailing spaces do not push centred or right-aligned text
    // aside.
    auto place = [&](Item& it) {
        float kern = (prev && font_) ? font_->kerning(uint32_t(prev), uint32_t(it.cp)) : 0.f;
        it.line = line;
        it.x = pen + kern;
        pen = it.x + it.advance + additionalKerning_;
        if (it.hasGlyph) {
            lineHasGlyph = true;
            lineWidths[size_t(line)] = std::max(lineWidths[size_t(line)], it.x + it.xOffset + it.w);
        }
        prev = it.cp;
    };
    // Right edge of a run of items if placed from the current pen.
    auto rightEdge = [&](size_t from, size_t to) {
        float p = pen, right = 0.f;
        char32_t pv = prev;
        for (size_t k = from; k < to; ++k) {
            const Item& it = items[k];
            float x = p + ((pv && font_) ? font_->kerning(uint32_t(pv), uint32_t(it.cp)) : 0.f);
            if (it.hasGlyph) right = std::max(right, x + it.xOffset + it.w);
            p = x + it.advance + additionalKerning_;
            pv = it.cp;
        }
        return right;
    };

    // A line may break before item k (a letter) unless the rules above or a
    // word of other scripts hold it to the letter before.
    auto breakable = [&](size_t k) {
        const Item& a = items[k - 1];
        const Item& b = items[k];
        if (mayNotBeginLine(b.cp) || mayNotEndLine(a.cp)) return false;
        return isCJK(a.cp) || isCJK(b.cp);
    };
    auto wrapBefore = [&](const Item& it) {
        newLine();
        // Records the wraps made here for lack of room; breaks from '\n' in the text are not
        // added.
        wrapBreaks_.push_back(it.index);
    };

    size_t i = 0;
    while (i < items.size()) {
        Item& it = items[i];
        // The break belongs to the line it ends. Text that ends in '\n' therefore has an empty
        // last line, and "a\n" counts as two lines.
        if (it.cp == U'\n') {
            it.line = line;
            it.x = pen;
            newLine();
            ++i;
            continue;
        }
        // '\r' starts no line, so "\r\n" gives one break.
        if (it.cp == U'\r' || it.space || !it.hasGlyph) {
            // Spaces never wrap the line; they stay at its end.
            place(it);
            ++i;
            continue;
        }
        // A run of letters that no line may break: one CJK character with the
        // marks and small kana bound to it, or a word of other scripts.
        size_t end = i + 1;
        while (end < items.size() && items[end].cp != U'\n' && items[end].cp != U'\r' && !items[end].space &&
               !breakable(end))
            ++end;
        // Without the lineHasGlyph test, a run too wide for any line would leave an empty line
        // above it.
        if (wrap > 0.f && lineHasGlyph && rightEdge(i, end) > wrap) {
            // Example with wrap 100 and letters 20 wide: the pen is at 80 and the run is "あ。". Its
            // right edge is 120, but 100 without the mark, so the run stays and the mark hangs.
            const bool hangs = isClosingMark(items[end - 1].cp) && rightEdge(i, end - 1) <= wrap;
            if (!hangs) wrapBefore(it);
        }
        for (size_t k = i; k < end; ++k) {
            Item& c = items[k];
            // A run longer than the whole line breaks between its letters,
            // still letting a closing mark hang.
            if (wrap > 0.f && lineHasGlyph && c.hasGlyph && rightEdge(k, k + 1) > wrap &&
                !(isClosingMark(c.cp) && lineWidths[size_t(line)] <= wrap))
                wrapBefore(c);
            place(c);
        }
        i = end;
    }
    numLines_ = items.empty() ? 0 : line + 1;
    if (numLines_ == 0) lineWidths.clear();

    // ---- place the block ----
    const float lh = getLineHeight();
    float longest = 0.f;
    for (float w : lineWidths) longest = std::max(longest, w);
    const float blockH = lh * static_cast<float>(numLines_);
    // A fixed width or height wins over the measured text, which may then stick out of the content
    // box.
    const float contentW = width_ > 0.f ? width_ : longest;
    const float contentH = height_ > 0.f ? height_ : blockH;
    // Here y grows upwards from the bottom of the content. For contentH 100 and blockH 40 the top
    // of the block is at 100 for top, 70 for centre and 40 for bottom alignment.
    float blockTop = contentH;
    if (vAlign_ == TextVAlignment::CENTER)
        blockTop = contentH - (contentH - blockH) * 0.5f;
    else if (vAlign_ == TextVAlignment::BOTTOM)
        blockTop = blockH;
    setContentSize(Size(contentW, contentH));

    // One slot per UTF-16 unit. Units without a drawn glyph, and the second unit of a pair, keep
    // the defaults of Placed.
    placed_.assign(size_t(units), Placed());
    for (const Item& it : items) {
        if (!it.hasGlyph) continue;
        float lw = lineWidths[size_t(it.line)];
        float dx = 0.f;
        if (hAlign_ == TextHAlignment::CENTER)
            dx = (contentW - lw) * 0.5f;
        else if (hAlign_ == TextHAlignment::RIGHT)
            dx = contentW - lw;
        Placed& p = placed_[size_t(it.index)];
        p.visible = true;
        p.rect = it.rect;
        p.page = it.page;
        p.size = Size(it.w, it.h);
        float left = dx + it.x + it.xOffset;
        float top = blockTop - lh * static_cast<float>(it.line) - it.yOffset;
        p.center = Vec2(left + it.w * 0.5f, top - it.h * 0.5f);
    }

    // ---- keep the letter sprites already made in step ----
    if (letters_.size() > placed_.size()) {
        for (size_t k = placed_.size(); k < letters_.size(); ++k)
            if (letters_[k]) letters_[k]->removeFromParent();
        letters_.resize(placed_.size());
    }
    for (size_t k = 0; k < letters_.size(); ++k) {
        if (!letters_[k]) continue;
        if (!placed_[k].visible) {
            letters_[k]->removeFromParent();
            // An emptied slot lets getLetter() make a fresh sprite if a later text shows a letter
            // at this index.
            letters_[k].reset();
            continue;
        }
        // A sprite belongs to an index, not to a character: after a text change it shows whatever
        // letter now stands there. Its position is overwritten on every layout, so a caller's own
        // move lasts until the next one.
        Sprite* s = letters_[k].get();
        const Placed& p = placed_[k];
        if (type_ == LabelType::TTF) {
            s->setTextureRect(p.rect);
        } else {
            std::string page = pageFile(p.page);
            if (s->getTextureFilename() != page || s->getTextureRect() != p.rect)
                s->setSpriteFrame(SpriteFrame::create(page, p.rect).get());
        }
        s->setPosition(p.center);
    }
}

// Returns null for an index out of range and for units that show nothing, such as spaces and line
// breaks. letters_ keeps a reference to the sprite, so later calls return the same one while its
// slot stays filled.
Sprite* Label::getLetter(int index) {
    if (index < 0 || size_t(index) >= placed_.size() || !placed_[size_t(index)].visible) return nullptr;
    if (letters_.size() < placed_.size()) letters_.resize(placed_.size());
    Ref<Sprite>& slot = letters_[size_t(index)];
    if (!slot) {
        const Placed& p = placed_[size_t(index)];
        slot = Sprite::create();
        if (type_ == LabelType::TTF)
            slot->setTextureRect(p.rect);
        else
            slot->setSpriteFrame(SpriteFrame::create(pageFile(p.page), p.rect).get());
        slot->setAnchorPoint(Vec2(0.5f, 0.5f));
        slot->setPosition(p.center);
    }
    // Someone may have taken it off the label (removeAllChildren).
    if (slot->getParent() != this) {
        if (slot->getParent()) slot->removeFromParent();
        addChild(slot.get());
    }
    return slot.get();
}

}  // namespace engine
