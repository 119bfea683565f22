// The checked formatter for texts from the data files that carry printf-style
// placeholders ("所持数：%d", item dialog texts, share texts, ...).
//
// The caller declares the values it supplies, in order and with their kinds;
// formatText substitutes them into the pattern. A data text is never used as
// a real printf format, so a wrong or extra directive in the data cannot read
// a missing argument or write memory: it is copied into the result as it is
// written, and the call logs one line naming every such directive.
//
// Directives understood (nothing else: no flags, no widths):
//   %s                 a Text value
//   %d  %ld  %lld      an Integer value (64-bit, decimal, minus sign when negative)
//   %f  %.Nf           a Real value, N = 0 to 20 digits after the point
//                      (6 without); %lf and %Lf are accepted as %f
//   %%                 one percent sign (consumes no value)
// Rules:
//   - the n-th directive takes the n-th value; a value of another kind than
//     the directive asks for is skipped (the directive stays literal), so the
//     later directives still meet the values meant for them;
//   - a directive after the values have run out stays literal;
//   - any other '%' sequence ("%x", "%5d", "%n", a lone '%') stays literal and
//     consumes no value;
//   - values left over are ignored without a log line (some texts take a value
//     they do not show).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    FormatArg(int v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Integer), integer_(v) {}
    // Saturate at the int64 maximum.
    FormatArg(unsigned long v) : kind_(Kind::Integer), integer_(saturate(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Integer), integer_(saturate(v)) {}
    FormatArg(double v) : kind_(Kind::Real), real_(v) {}
    // A null pointer is the empty text.
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return integer_; }
    double real() const { return real_; }
    const std::string& text() const { return text_; }

private:
    static int64_t saturate(unsigned long long v) {
        return v > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
    }

    Kind kind_;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
};

std::string formatText(const std::string& pattern, std::initializer_list<FormatArg> args);
std::string formatText(const std::string& pattern, const std::vector<FormatArg>& args);
