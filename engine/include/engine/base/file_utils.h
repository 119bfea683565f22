// Resource look-up and the writable directory.
//
// Relative names resolve against the search paths in order (default
// "Resources/" of the working directory); absolute names are used as they
// are. Search paths are kept absolute, so a resolved path resolves to itself
// when another reader looks it up again. The writable directory
// is where save data lives (the host's --save-dir); it is created when set.
// Readers of missing files return empty values and log one line.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The full path of an existing file, or "" when not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    std::string getStringFromFile(const std::string& name) const;
    ValueMap getValueMapFromFile(const std::string& name) const;

    // Creates the directory (and its parents) when missing; "" keeps the
    // default (the current directory).
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;  // ends with '/'

    // Writes a file atomically (temporary file, then rename); false on error.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool createDirectory(const std::string& path) const;

private:
    FileUtils();

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
