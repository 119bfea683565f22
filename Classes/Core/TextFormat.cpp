/*
 * Copies a pattern from left to right in one pass and puts values in place of its directives.
 * formatArgs does the walk: parseDirective tells it what a '%' begins, and appendValue writes a
 * value whose kind matches. Both public overloads feed the same walk. Problems are gathered on the
 * way and logged together at the end, so a bad pattern still gives a result.
 */
#include "Core/TextFormat.h"

#include <cstddef>

#include "engine/base/log.h"

namespace {

// Upper limit for N in "%.Nf": "%.20f" is a directive, "%.21f" is not and stays literal.
const int kMaxPrecision = 20;

const char* kindName(FormatArg::Kind kind) {
    switch (kind) {
        case FormatArg::Kind::Integer:
            return "an integer";
        case FormatArg::Kind::Real:
            return "a real";
        case FormatArg::Kind::Text:
            return "a text";
    }
    return "a value";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the directive that starts with the '%' at pattern[at]. Sets *length
// to the bytes it spans and returns true with *kind (and *precision for
// reals) when it is one of the understood value directives. "%%" and unknown
// sequences return false; *length is then 2 for "%%" and 1 otherwise.
bool parseDirective(const std::string& p, size_t at, size_t* length, FormatArg::Kind* kind, int* precision) {
    size_t i = at + 1;
    const size_t n = p.size();
    *length = 1;
    if (i >= n) return false;
    if (p[i] == 's') {
        *kind = FormatArg::Kind::Text;
        *length = 2;
        return true;
    }
    if (p[i] == 'd') {
        *kind = FormatArg::Kind::Integer;
        *length = 2;
        return true;
    }
    if (p[i] == 'l') {
        size_t j = i + 1;
        if (j < n && p[j] == 'l') ++j;
        if (j < n && p[j] == 'd') {
            *kind = FormatArg::Kind::Integer;
            *length = j + 1 - at;
            return true;
        }
        // j is i + 1 only after a single 'l', so "%lf" is a real while "%llf" falls through to the
        // rejection.
        if (j == i + 1 && j < n && p[j] == 'f') {
            *kind = FormatArg::Kind::Real;
            *precision = 6;
            *length = j + 1 - at;
            return true;
        }
        return false;
    }
    int digits = 6;
    if (p[i] == '.') {
        size_t j = i + 1;
        int value = 0;
        size_t count = 0;
        // Three digits at most keep value within 999, so it cannot overflow. In "%.0002f" the scan
        // stops before the '2', which is no 'f', and the directive is rejected.
        while (j < n && isDigit(p[j]) && count < 3) {
            value = value * 10 + (p[j] - '0');
            ++j;
            ++count;
        }
        if (count == 0 || value > kMaxPrecision) return false;
        digits = value;
        i = j;
    }
    // A bare "%lf" has returned above, so 'l' matters here only after a precision, as in "%.2lf";
    // 'L' is taken with or without one.
    if (i < n && (p[i] == 'l' || p[i] == 'L')) ++i;
    if (i < n && p[i] == 'f') {
        *kind = FormatArg::Kind::Real;
        *precision = digits;
        *length = i + 1 - at;
        return true;
    }
    return false;
}

void appendValue(std::string& out, const FormatArg& arg, int precision) {
    switch (arg.kind()) {
        case FormatArg::Kind::Integer:
            out += std::to_string(arg.integer());
            break;
        case FormatArg::Kind::Real:
            // The format here is ours, never the data's.
            out += engine::format("%.*f", precision, arg.real());
            break;
        case FormatArg::Kind::Text:
            out += arg.text();
            break;
    }
}

std::string formatArgs(const std::string& pattern, const FormatArg* args, size_t count) {
    std::string out;
    out.reserve(pattern.size());
    std::string problems;
    auto problem = [&](const std::string& what) {
        if (!problems.empty()) problems += "; ";
        problems += what;
    };

    size_t next = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        size_t percent = pattern.find('%', i);
        if (percent == std::string::npos) {
            out.append(pattern, i, std::string::npos);
            break;
        }
        out.append(pattern, i, percent - i);
        // Handled before parseDirective, whose false for "%%" would otherwise be reported as an
        // unknown directive.
        if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
            out += '%';
            i = percent + 2;
            continue;
        }
        size_t length = 1;
        FormatArg::Kind kind = FormatArg::Kind::Text;
        int precision = 6;
        if (!parseDirective(pattern, percent, &length, &kind, &precision)) {
            size_t shown = percent + 1 < pattern.size() ? 2 : 1;
            problem("unknown directive \"" + pattern.substr(percent, shown) + "\"");
            out += '%';
            // Steps over the '%' alone; the next round copies what follows as ordinary text, so
            // "%5d" comes out whole.
            i = percent + 1;
            continue;
        }
        const std::string directive = pattern.substr(percent, length);
        i = percent + length;
        if (next >= count) {
            problem("\"" + directive + "\" has no value");
            out += directive;
            continue;
        }
        // The value is used up even when its kind is wrong. With the values "a" and "b", "%d %s"
        // gives "%d b". As next has already moved on, it is also the value's number counted from 1
        // in the message below.
        const FormatArg& arg = args[next++];
        if (arg.kind() != kind) {
            problem("\"" + directive + "\" wants " + kindName(kind) + " but value " + std::to_string(next) +
                    " is " + kindName(arg.kind()));
            out += directive;
            continue;
        }
        appendValue(out, arg, precision);
    }
    if (!problems.empty()) {
        engine::log("formatText: %s, written literally, in \"%s\"", problems.c_str(), pattern.c_str());
    }
    return out;
}

}  // namespace

std::string formatText(const std::string& pattern, std::initializer_list<FormatArg> args) {
    return formatArgs(pattern, args.begin(), args.size());
}

std::string formatText(const std::string& pattern, const std::vector<FormatArg>& args) {
    return formatArgs(pattern, args.data(), args.size());
}
