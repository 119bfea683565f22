/*
 * Converts between UTF-8 strings and the UTF-16 of Java strings, and turns pending Java exceptions
 * into log lines. Both converters accept malformed input and put U+FFFD in its place instead of
 * failing. newString and toUtf8 wrap them with the JNI calls and pass each result through
 * checkException, so that no exception stays pending. In a build without a VM the converters still
 * work, while the JNI helpers return empty values.
 */
#include <climits>

#include "engine/base/log.h"
#include "engine/jni/jni.h"

namespace engine::jni {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

// Code points from 0x10000 become a surrogate pair. 0x1F600 less 0x10000 is 0xF600; its upper ten
// bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void appendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes one to four bytes with six payload bits in each continuation byte: 0xE9 gives C3 A9.
// Surrogates are not filtered here; utf16ToUtf8 replaces them first.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // The byte count is an upper bound for the units: a four-byte sequence gives two units, and
    // each replacement uses up at least one byte.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // The continuation count and the range of the second byte, which
        // excludes overlong forms, surrogates and values past U+10FFFF.
        int need;
        unsigned char lo = 0x80, hi = 0xBF;
        uint32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            // ED A0 80 would encode the surrogate 0xD800. With this limit it breaks at A0, and
            // since A0 and 80 cannot start a sequence either, the three bytes give three
            // replacements.
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            // Bytes that cannot start a sequence: stray continuations, C0, C1, and F5 upwards.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        for (int k = 0; k < need; ++k, ++j) {
            // The text ends inside a sequence: j equals n, so one replacement is written and the
            // outer loop ends.
            if (j >= n) {
                valid = false;
                break;
            }
            const unsigned char b = static_cast<unsigned char>(text[j]);
            const unsigned char bl = k == 0 ? lo : 0x80, bh = k == 0 ? hi : 0xBF;
            if (b < bl || b > bh) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // One replacement for the maximal invalid subsequence; decoding goes
        // on at the byte that broke it.
        if (valid)
            appendCodePoint(out, cp);
        else
            out.push_back(kReplacement);
        // j is at least i + 1, so each round makes progress. For E2 82 41 the first two bytes give
        // one replacement and 41 is then decoded as "A".
        i = j;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    // Three bytes per unit is the most that can be needed, as a surrogate pair takes four bytes
    // for two units.
    out.reserve(text.size() * 3);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = text[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and the extra increment skips the low unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

#if ENGINE_WITH_JVM

namespace {
// Throwable.toString() of a cleared exception; never leaves one pending.
std::string describeThrowable(JNIEnv* env, jthrowable thrown) {
    std::string text = "(no description)";
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (env->ExceptionCheck() || !throwable) {
        // Cleared directly and not through checkException, which calls this function and could
        // recurse without end if every attempt threw.
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !toString) {
        env->ExceptionClear();
        env->DeleteLocalRef(throwable);
        return text;
    }
    jobject s = env->CallObjectMethod(thrown, toString);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (s) {
        jstring js = static_cast<jstring>(s);
        jsize len = env->GetStringLength(js);
        std::u16string units(static_cast<size_t>(len), u'\0');
        if (len > 0) env->GetStringRegion(js, 0, len, reinterpret_cast<jchar*>(&units[0]));
        if (env->ExceptionCheck())
            env->ExceptionClear();
        else
            text = utf16ToUtf8(units);
    }
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(throwable);
    return text;
}
}  // namespace

// Returns true if an exception was pending, and clears it. False also covers a null env, so
// callers still test the result of their JNI call.
bool checkException(JNIEnv* env, const std::string& context) {
    if (!env || !env->ExceptionCheck()) return false;
    // The reference must be fetched before the clear, which forgets the exception, and the clear
    // must precede describeThrowable, whose JNI calls are not allowed while one is pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = thrown ? describeThrowable(env, thrown) : std::string("(unknown)");
    if (thrown) env->DeleteLocalRef(thrown);
    engine::log("jni: %s: %s", context.c_str(), text.c_str());
    return true;
}

// The string returned is a local reference that the caller has to delete; null means failure,
// already logged unless env was null.
jstring newString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    std::u16string units = utf8ToUtf16(text);
    // jsize has 32 bits, so a greater length would not survive the cast below.
    if (units.size() > static_cast<size_t>(INT_MAX)) {
        engine::log("jni: text of %zu UTF-16 units is too long for a Java string", units.size());
        return nullptr;
    }
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (checkException(env, "NewString failed") || !s) {
        if (s) env->DeleteLocalRef(s);
        return nullptr;
    }
    return s;
}

// Null, empty and unreadable strings all give an empty result, so callers that must tell them
// apart have to test the reference first.
std::string toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    jsize len = env->GetStringLength(text);
    if (checkException(env, "GetStringLength failed") || len <= 0) return std::string();
    std::u16string units(static_cast<size_t>(len), u'\0');
    env->GetStringRegion(text, 0, len, reinterpret_cast<jchar*>(&units[0]));
    if (checkException(env, "GetStringRegion failed")) return std::string();
    return utf16ToUtf8(units);
}

#else

bool checkException(JNIEnv*, const std::string&) { return false; }
jstring newString(JNIEnv*, const std::string&) { return nullptr; }
std::string toUtf8(JNIEnv*, jstring) { return std::string(); }

#endif

}  // namespace engine::jni
