// The JNI support without a Java VM: text conversions and failing look-ups.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/jni/jni.h"
#include "test_names.h"

using engine::jni::utf16ToUtf8;
using engine::jni::utf8ToUtf16;

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, GivesTheUnits) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(Utf8Case{"ascii", "abc", u"abc"},
                      Utf8Case{"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      Utf8Case{"three_byte", "\xE3\x81\x82", u"\u3042"},
                      Utf8Case{"four_byte_emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Utf8Case{"four_byte_kanji", "\xF0\xA0\xAE\xB7x", u"\U00020BB7x"},
                      Utf8Case{"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                      Utf8Case{"lone_continuation", "\x80", u"\uFFFD"},
                      Utf8Case{"truncated_at_end", "a\xE3\x81", u"a\uFFFD"},
                      Utf8Case{"truncated_before_ascii", "\xF0\x9F\x98x", u"\uFFFDx"},
                      Utf8Case{"overlong_two", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Utf8Case{"overlong_three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"bad_lead", "\xF5\xFF", u"\uFFFD\uFFFD"}, Utf8Case{"empty", "", u""}),
    testnames::ByName());

TEST(Utf16Encode, PairsAndLoneSurrogates) {
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600\u3042a"),
              "\xF0\x9F\x98\x80\xE3\x81\x82"
              "a");
    // Every lead byte of the four-byte forms, F0 to F4: the planes above
    // U+3FFFF (a kanji variation selector such as U+E0100) need more than
    // the lowest bits of the lead.
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    for (const Case& c :
         {Case{u"\U00010000", "\xF0\x90\x80\x80"}, Case{u"\U0003FFFF", "\xF0\xBF\xBF\xBF"},
          Case{u"\U00040000", "\xF1\x80\x80\x80"}, Case{u"\U000BFFFF", "\xF2\xBF\xBF\xBF"},
          Case{u"\u845B\U000E0100", "\xE8\x91\x9B\xF3\xA0\x84\x80"}, Case{u"\U000FFFFF", "\xF3\xBF\xBF\xBF"},
          Case{u"\U00100000", "\xF4\x80\x80\x80"}, Case{u"\U0010FFFF", "\xF4\x8F\xBF\xBF"}}) {
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD83D), u'x'}), "\xEF\xBF\xBDx");
}

TEST(Utf16Encode, ValidTextRoundTrips) {
    const std::string text = "今日も…\n\xF0\x9F\x98\x80\xF0\xA0\xAE\xB7 end";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

TEST(NoJavaVM, EveryLookUpFailsAndLogs) {
    engine::jni::setJavaVM(nullptr);
    engine::LogCapture capture;
    engine::jni::MethodInfo info;
    EXPECT_FALSE(engine::jni::getStaticMethodInfo(info, "a/b/C", "m", "()V"));
    EXPECT_FALSE(info);
    EXPECT_TRUE(capture.contains("a/b/C.m()V"));
    EXPECT_FALSE(engine::jni::callStaticVoid("a/b/C", "m", "()V"));
    EXPECT_FALSE(engine::jni::callStaticBoolean("a/b/C", "z", "()Z").has_value());
    EXPECT_FALSE(engine::jni::callStaticString("a/b/C", "s", "()Ljava/lang/String;").has_value());
    EXPECT_FALSE(engine::jni::registerNatives("a/b/C", {{"n", "()V", nullptr}}));
    EXPECT_EQ(engine::jni::getEnv(), nullptr);
    EXPECT_GE(capture.lines().size(), 5u);
}

}  // namespace
