// Percent-encoding for values put into URLs (libcurl's escaping): every byte
// but the unreserved ones (letters, digits, "-._~") becomes %XX, so a value
// from the data or the device cannot add parameters or change the path.
#pragma once

#include <string>

#include "engine/net/http_client.h"

inline std::string percentEncode(const std::string& value) { return engine::urlEscape(value); }
