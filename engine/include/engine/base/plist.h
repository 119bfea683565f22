// Property lists (XML or binary) read into a ValueMap.
//
// The root must be a dictionary. A missing, empty, malformed or non-dictionary
// input gives an empty map and one log line; nothing throws nor aborts. A key
// or a text holding a NUL byte (a damaged file) is read as it stands, with
// one log line. Integers keep their sign (64-bit), reals become doubles,
// dates become epoch seconds, data becomes text holding the raw bytes.
#pragma once

#include <string>

#include "engine/base/value.h"

namespace engine {

ValueMap readPlist(const std::string& path);
ValueMap readPlistFromString(const std::string& data);

// Any root kind (array roots included); null when the input is not a plist.
Value readPlistValueFromString(const std::string& data);

// Writes a map as an XML (or binary) property list; "" on failure.
std::string writePlistToString(const ValueMap& map, bool binary = false);

}  // namespace engine
