/*
 * Finds resource files through an ordered list of search folders, and reads, writes and creates
 * files and folders. The readers open the path that fullPathForFilename() returns. mutex_ guards
 * the search folders and the writable folder, and is released before a file's contents are read. A
 * failed read is logged and gives an empty result, a failed write is logged and gives false.
 */
#include "engine/base/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/log.h"
#include "engine/base/plist.h"

namespace engine {

namespace {

// An empty path stays empty: a slash added to it would name the root folder.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Search paths are kept absolute, so a path that one reader resolved can be
// handed to another and resolves to itself instead of gaining the prefix twice.
std::string absoluteDir(const std::string& p) {
    if (p.empty() || p[0] == '/') return withSlash(p);
    std::string cwd;
    // getcwd() sets ERANGE while the buffer is too small, so it doubles from 256 bytes up to 1
    // MiB. After any other error the path stays relative.
    for (size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string buf(size, '\0');
        if (::getcwd(&buf[0], buf.size())) {
            cwd = buf.c_str();
            break;
        }
        if (errno != ERANGE) break;
    }
    if (cwd.empty()) return withSlash(p);
    // With "/home/u" as the working folder, "./data" ends up as "/home/u/data/" and "." as
    // "/home/u/".
    std::string rel = p;
    while (rel.compare(0, 2, "./") == 0) rel.erase(0, 2);
    if (rel == ".") rel.clear();
    return withSlash(withSlash(cwd) + rel);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

// "Resources" is bound to the working folder of the first getInstance() call, while "./" follows
// later changes of that folder.
FileUtils::FileUtils() : searchPaths_{absoluteDir("Resources")}, writablePath_("./") {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(absoluteDir(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = absoluteDir(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    // The first folder that holds the file wins, so a folder added with front set overrides those
    // already listed.
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: file not found: %s", name.c_str());
        return std::string();
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log("FileUtils: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return std::string();
    }
    std::string out;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    // fread() returns 0 at the end of the file and on an error alike; ferror() tells them apart
    // and must be asked before fclose().
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log("FileUtils: error reading %s", path.c_str());
        return std::string();
    }
    return out;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: file not found: %s", name.c_str());
        return ValueMap();
    }
    return readPlist(path);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips the leading slash: "/a/b" tries "/a", then, once find()
        // returns npos, the whole path.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || isDirectoryExist(partial)) continue;
        // EEXIST is accepted because another process may make the folder after the check above. If
        // a plain file has the name, a later mkdir() or the final check fails.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create directory %s: %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    return isDirectoryExist(path);
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::string p = dir.empty() ? std::string("./") : withSlash(dir);
    if (!isDirectoryExist(p)) createDirectory(p);
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = p;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds the
// old contents or the new, not a part. The process id keeps two processes from sharing a temporary
// file.
bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    std::string tmp = fullPath + format(".tmp-%d", static_cast<int>(::getpid()));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), fullPath.c_str()) != 0) ok = false;
    if (!ok) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
    }
    return ok;
}

}  // namespace engine
