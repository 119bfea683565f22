// Percent-encoding for values put into URLs: every byte but the unreserved
// ones (letters, digits, "-._~") becomes %XX, so a value from the data or
// the device cannot add parameters or change the path.
#pragma once

#include <string>

inline std::string percentEncode(const std::string& value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
