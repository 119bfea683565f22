/*
 * Checks reading and writing of property lists, in XML and binary, and the file lookup beneath
 * them. Fixture files cover each value kind and damaged input, while maps built in the tests go
 * through writePlistToString and back. LogCapture counts the log lines, since bad input is
 * reported by an empty result and a line rather than by an exception. The file tests change paths
 * held by the FileUtils singleton and put them back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"
#include "test_names.h"

using engine::Value;
using engine::ValueMap;

namespace {

const std::string kDir = std::string(TEST_FIXTURES) + "/base/";

// Reads the raw bytes for the functions that parse from a string; binary mode leaves the content
// of binary fixtures unchanged.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The XML and the binary fixture hold the same dictionary.
class PlistFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistFormats, ReadsEveryKind) {
    engine::LogCapture capture;
    ValueMap m = engine::readPlist(kDir + GetParam());
    // Stops here if nothing was read, as the lookups below would otherwise just fail one after
    // another on absent entries.
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(m["text"].asString(), "プルマ");
    EXPECT_EQ(m["int"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(m["int"].asInt(), 42);
    EXPECT_EQ(m["negative"].asInt64(), -5) << "negative integers keep their sign";
    // This is 2 to the power 53 plus 1, which a double cannot hold, so it survives only if
    // integers are never passed through one.
    EXPECT_EQ(m["big"].asInt64(), 9007199254740993LL);
    EXPECT_EQ(m["min64"].asInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(m["real"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(m["real"].asDouble(), 1.25);
    EXPECT_EQ(m["yes"], Value(true));
    EXPECT_EQ(m["no"], Value(false));
    // A real read as an integer loses its fraction: 1234.5 gives 1234.
    EXPECT_EQ(m["amount"].asInt64(), 1234);
    EXPECT_EQ(m["amount"].asDouble(), 1234.5);
    EXPECT_EQ(m["date"].asInt64(), 1577934245) << "2020-01-02 03:04:05 UTC";
    // The length is given because the data starts with a NUL byte, where a plain C string would
    // end.
    EXPECT_EQ(m["data"].asString(), std::string("\0\1AB", 4));
    const auto& list = m["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[3].at("k").asString(), "v");
    // lookup takes one key per level, so a number-like step such as "2" is a dictionary key in
    // text form here.
    EXPECT_EQ(engine::lookup(m, {"classes", "1", "2", "name"}).asString(), "ふたり");
    EXPECT_EQ(engine::lookup(m, {"classes", "1", "fecundity"}).asDouble(), 0.5);
}

// Test names may hold only letters, digits and underscores, and the file names contain a dot, so
// they are converted first.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PlistFormats, ::testing::Values("sample.plist", "sample.bplist"),
                         [](const auto& info) { return testnames::identifier(info.param); });

TEST(Plist, BadInputGivesEmptyMapAndOneLogLine) {
    struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"no-such-file.plist", "cannot read"},       {"empty.plist", "not a property list"},
        {"garbage.plist", "not a property list"},    {"truncated.plist", "not a property list"},
        {"truncated.bplist", "not a property list"}, {"array_root.plist", "not a dictionary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        engine::LogCapture capture;
        ValueMap m = engine::readPlist(kDir + c.file);
        EXPECT_TRUE(m.empty());
        // Must hold before the next check, whose message reads the first line.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(c.logged)) << capture.lines()[0];
        EXPECT_TRUE(capture.contains(c.file)) << "the line names the file";
    }
    engine::LogCapture capture;
    EXPECT_TRUE(engine::readPlistFromString("").empty());
    EXPECT_TRUE(engine::readPlistFromString("<plist><dict><key>a</key>").empty());
    EXPECT_TRUE(engine::readPlist(kDir).empty()) << "a directory is not a file";
    // One line for each of the three bad inputs: empty text, XML cut short and a directory.
    EXPECT_EQ(capture.lines().size(), 3u);
}

TEST(Plist, ArrayRootReadsAsValue) {
    // The same fixture that readPlist refuses as "not a dictionary" is accepted here, because this
    // function returns any root value.
    Value v = engine::readPlistValueFromString(slurp(kDir + "array_root.plist"));
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_EQ(v.at(1).asInt(), 2);
    // Failure is a null Value here, where the map readers return an empty map.
    EXPECT_TRUE(engine::readPlistValueFromString("junk").isNull());
}

TEST(Plist, WriteAndReadBack) {
    // The values are picked to break a careless writer: 0.1 has no exact binary form and needs
    // enough digits in XML, and the text holds characters that XML must escape.
    ValueMap m{{"n", Value(-3)},
               {"d", Value(0.1)},
               {"t", Value("テキスト & <xml>")},
               {"b", Value(true)},
               {"nested", Value(ValueMap{{"list", Value(engine::ValueVector{Value(1), Value("x")})}})}};
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "xml");
        std::string data = engine::writePlistToString(m, binary);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(engine::readPlistFromString(data), m);
    }
}

TEST(Plist, KeysOfEveryShapeReadBackExactly) {
    ValueMap m;
    // Markup, a CDATA end, outer spaces, line ends, a character reference and the empty key are
    // all things an XML parser could alter, drop or reject.
    const std::string keys[] = {"a&b", "<x>", "]]>", " lead ", "\r\n", "\t", "日本語", "&#0;", "", "1"};
    int i = 0;
    // Each key is used at the top level and again inside its own dictionary, with a different
    // number, so mixed-up entries cannot compare equal.
    for (const auto& k : keys) m[k] = Value(ValueMap{{k, Value(i++)}});
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "xml");
        engine::LogCapture capture;
        EXPECT_EQ(engine::readPlistFromString(engine::writePlistToString(m, binary)), m);
        EXPECT_TRUE(capture.lines().empty());
    }
}

// One damaged byte: a NUL inside a text or a key. libplist asserts when such
// a value is read as a C string; here it is read as it stands, with one line.
TEST(Plist, NulByteInATextOrKeyIsReadWithOneLogLine) {
    {
        engine::LogCapture capture;
        ValueMap m = engine::readPlist(kDir + "plist_string_nul.plist");
        // The value is one NUL character, built by length, since a literal would read as an empty
        // string.
        EXPECT_EQ(m, (ValueMap{{"", Value(std::string(1, '\0'))}}));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("NUL byte") && capture.contains("plist_string_nul.plist"));
    }
    {
        engine::LogCapture capture;
        ValueMap m = engine::readPlist(kDir + "plist_key_nul.bplist");
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("NUL byte") && capture.contains("plist_key_nul.bplist"));
        EXPECT_EQ(m["text"].asString(), "プルマ") << "the undamaged entries are kept";
        int damaged = 0;
        // Adds 1 for each key that holds a NUL byte, so the total shows that exactly one key was
        // damaged.
        for (const auto& kv : m) damaged += kv.first.find('\0') != std::string::npos;
        EXPECT_EQ(damaged, 1) << "the damaged key is kept as read";
    }
    engine::LogCapture capture;
    EXPECT_FALSE(engine::readPlistValueFromString(slurp(kDir + "plist_key_nul.bplist")).isNull());
    // Parsing from a string logs the same single line, though there is no file to name.
    EXPECT_EQ(capture.lines().size(), 1u);
}

// A finite real beyond the float range reads as the largest float, not inf.
TEST(Plist, HugeNumberReadsAsAFiniteFloat) {
    Value v = engine::readPlistValueFromString(slurp(kDir + "value_asfloat_inf.bplist"));
    EXPECT_EQ(v.asFloat(), std::numeric_limits<float>::max()) << v.describe();
}

// FileUtils: resolution through the search paths and the writable directory.
class FileUtilsTest : public ::testing::Test {
protected:
    // Search paths belong to the singleton and would leak into other tests. TearDown runs even
    // after a failed ASSERT, so they are put back in that case too.
    void SetUp() override { saved_ = fu()->getSearchPaths(); }
    void TearDown() override { fu()->setSearchPaths(saved_); }
    static engine::FileUtils* fu() { return engine::FileUtils::getInstance(); }
    std::vector<std::string> saved_;
};

TEST_F(FileUtilsTest, ResolvesAgainstSearchPathsInOrder) {
    // The process id keeps parallel runs out of each other's directory.
    std::string root = std::string(TEST_BINARY_DIR) + engine::format("/fileutils-%d", getpid());
    ASSERT_TRUE(fu()->createDirectory(root + "/first/sub"));
    ASSERT_TRUE(fu()->createDirectory(root + "/second/sub"));
    ASSERT_TRUE(fu()->writeStringToFile("second", root + "/second/sub/a.txt"));
    ASSERT_TRUE(fu()->writeStringToFile("only", root + "/second/b.txt"));

    // One path has a closing slash and one has not; the results below must contain a single slash
    // either way.
    fu()->setSearchPaths({root + "/first", root + "/second/"});
    // first/sub exists but has no a.txt yet, so the lookup moves on to the second path.
    EXPECT_EQ(fu()->fullPathForFilename("sub/a.txt"), root + "/second/sub/a.txt");
    EXPECT_EQ(fu()->getStringFromFile("sub/a.txt"), "second");

    // The same name was already resolved to the second path, so this also shows that an earlier
    // answer does not hide a new file.
    ASSERT_TRUE(fu()->writeStringToFile("first", root + "/first/sub/a.txt"));
    EXPECT_EQ(fu()->getStringFromFile("sub/a.txt"), "first") << "earlier search paths win";
    EXPECT_TRUE(fu()->isFileExist("b.txt"));
    EXPECT_FALSE(fu()->isFileExist("sub")) << "a directory is not a file";

    // Absolute names are used as they are.
    EXPECT_EQ(fu()->fullPathForFilename(root + "/second/b.txt"), root + "/second/b.txt");
    // With no search paths left, an absolute name must still be found.
    fu()->setSearchPaths({});
    EXPECT_EQ(fu()->getStringFromFile(root + "/second/b.txt"), "only");

    engine::LogCapture capture;
    EXPECT_EQ(fu()->fullPathForFilename("b.txt"), "");
    EXPECT_EQ(fu()->fullPathForFilename(""), "");
    EXPECT_EQ(fu()->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu()->getValueMapFromFile("missing.plist").empty());
    // Four lookups failed above, but only two of them leave a line.
    EXPECT_EQ(capture.lines().size(), 2u);
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(FileUtilsTest, DefaultsAndPlistFromSearchPath) {
    // SetUp saved the paths before the test changed them, so this is the single default entry.
    ASSERT_EQ(saved_.size(), 1u);
    const std::string& def = saved_[0];
    EXPECT_EQ(def.front(), '/') << "search paths are kept absolute";
    // "/Resources/" is 11 characters long, hence the substring from size - 11.
    EXPECT_EQ(def.substr(def.size() - 11), "/Resources/") << "the default search path";
    fu()->setSearchPaths({kDir});
    ValueMap m = fu()->getValueMapFromFile("sample.plist");
    EXPECT_EQ(m["int"].asInt(), 42);
}

TEST_F(FileUtilsTest, ARelativeSearchPathResolvesOnceAndStaysPut) {
    const std::string rel = engine::format("relsearch-%d", getpid());
    ASSERT_TRUE(fu()->createDirectory(rel + "/sub"));
    ASSERT_TRUE(fu()->writeStringToFile("x", rel + "/sub/a.txt"));
    // The same directory in two relative spellings; both are relative to the working directory.
    fu()->setSearchPaths({rel, "./" + rel});
    const std::string full = fu()->fullPathForFilename("sub/a.txt");
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.front(), '/');
    // Were the search path left relative, the result could be prefixed a second time when it is
    // looked up again.
    EXPECT_EQ(fu()->fullPathForFilename(full), full) << "a resolved path resolves to itself";
    EXPECT_EQ(fu()->getStringFromFile(full), "x");
    std::system(("rm -rf '" + rel + "'").c_str());
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithSlash) {
    std::string saved = fu()->getWritablePath();
    EXPECT_EQ(saved.back(), '/');
    std::string top = std::string(TEST_BINARY_DIR) + engine::format("/writable-%d", getpid());
    // Neither a nor b exists yet, so the whole chain has to be created.
    std::string dir = top + "/a/b";
    fu()->setWritablePath(dir);
    EXPECT_EQ(fu()->getWritablePath(), dir + "/");
    EXPECT_TRUE(fu()->isDirectoryExist(dir));
    // Restored by hand, as TearDown covers only the search paths, and before the directory is
    // removed, so that the singleton never points at a deleted one.
    fu()->setWritablePath(saved);
    std::system(("rm -rf '" + top + "'").c_str());
}

}  // namespace
