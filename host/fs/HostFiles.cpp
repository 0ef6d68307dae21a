#include "host/fs/HostFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>

namespace {

constexpr int kMaxLinks = 40;       // as the system allows on one path
constexpr int kMaxSweepDepth = 64;  // folders below the save area that the sweep visits

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    ~Descriptor() { Reset(); }
    int Get() const { return m_fd; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A place resolved down to the folder that holds its last component. Unconfined places keep
// their whole path as the name, relative to the current folder's descriptor.
struct Resolved {
    bool ok = false;
    int error = 0;
    bool confined = false;
    Descriptor folder;
    std::string name;

    int At() const { return confined ? folder.Get() : AT_FDCWD; }
    int OpenFlags() const { return confined ? O_NOFOLLOW : 0; }
    int StatFlags() const { return confined ? AT_SYMLINK_NOFOLLOW : 0; }
};

void AppendParts(std::deque<std::string>& parts, const std::string& path, bool front) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") found.push_back(std::move(part));
        start = slash + 1;
    }
    if (front) {
        parts.insert(parts.begin(), found.begin(), found.end());
    } else {
        parts.insert(parts.end(), found.begin(), found.end());
    }
}

Resolved Failed(int error) {
    Resolved r;
    r.error = error;
    return r;
}

// Walks the place one component at a time from its root, holding one folder open at a time so
// that a path of any depth costs one step a component. followLast: a link in the last component
// is followed (still inside the root); linksAllowed: any link at all refuses the place;
// makeFolders: a missing folder on the way (the last component too) is created.
Resolved Resolve(const HostFsPlace& place, bool followLast, bool linksAllowed = true, bool makeFolders = false) {
    if (place.root.empty()) {
        Resolved r;
        r.ok = !place.path.empty();
        r.error = r.ok ? 0 : ENOENT;
        r.name = place.path;
        return r;
    }
    std::string root = place.root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const bool below = place.path.size() > root.size() && place.path.compare(0, root.size(), root) == 0 &&
                       (root == "/" || place.path[root.size()] == '/');
    if (!below) return Failed(EINVAL);

    std::deque<std::string> parts;
    AppendParts(parts, place.path.substr(root.size()), false);
    if (parts.empty()) return Failed(EINVAL);

    Descriptor folder(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return Failed(errno);
    size_t depth = 0;  // folders below the root; ".." may not climb above it

    Resolved r;
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            if (depth == 0) return Failed(EXDEV);
            // Every folder on the way was entered without following a link, so its ".." is the
            // folder it was entered from.
            Descriptor parent(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (parent.Get() < 0) return Failed(errno);
            folder = std::move(parent);
            --depth;
            continue;
        }
        const bool last = parts.empty();
        const int top = folder.Get();
        if (last && !followLast) {
            r.name = part;
            break;
        }
        struct stat info {};
        if (fstatat(top, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            const bool made = error == ENOENT && makeFolders &&
                              (mkdirat(top, part.c_str(), 0777) == 0 || errno == EEXIST) &&
                              fstatat(top, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
            if (!made) {
                if (error == ENOENT && last) {
                    r.name = part;
                    break;
                }
                return Failed(error);
            }
        }
        if (S_ISLNK(info.st_mode)) {
            if (!linksAllowed || ++links > kMaxLinks) return Failed(ELOOP);
            std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
            const ssize_t length = readlinkat(top, part.c_str(), target.data(), target.size() - 1);
            if (length <= 0 || static_cast<size_t>(length) >= target.size() - 1) return Failed(ELOOP);
            const std::string text(target.data(), static_cast<size_t>(length));
            if (text[0] == '/') return Failed(EXDEV);
            AppendParts(parts, text, true);
            continue;
        }
        if (last) {
            r.name = part;
            break;
        }
        if (!S_ISDIR(info.st_mode)) return Failed(ENOTDIR);
        Descriptor next(openat(top, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0) return Failed(errno);
        folder = std::move(next);
        ++depth;
    }
    // A path that ends in ".." or in a link to a folder names the folder reached.
    if (r.name.empty()) r.name = ".";
    r.ok = true;
    r.confined = true;
    r.folder = std::move(folder);
    return r;
}

// Creates every missing folder of an unconfined path, as the system resolves it.
bool MakeFoldersUnconfined(const std::string& path) {
    if (path.empty()) return false;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool StatResolved(const Resolved& r, struct stat& info) {
    return r.ok && fstatat(r.At(), r.name.c_str(), &info, r.StatFlags()) == 0;
}

mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// A replacement's temporary file is ".runner-save-XXXXXXXXXXXX" beside the file it replaces: a
// hidden name with a mark that only the runner writes, so that the sweep never takes a game's own
// "*.tmp…" files, and of a fixed length, so that every name the file system takes can be saved.
// Older runners wrote ".<name>.runner-save-XXXXXX"; the sweep still removes those.
constexpr char kTemporaryMark[] = ".runner-save-";
constexpr size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;
constexpr size_t kTemporaryLetters = 12;
constexpr size_t kOlderTemporaryLetters = 6;

bool AllLettersOrDigits(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::string TemporaryNameFor(const std::string& name) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    // An unconfined place's name is its whole path: the temporary file goes into its folder.
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string temporary = name.substr(0, base) + kTemporaryMark;
    for (size_t i = 0; i < kTemporaryLetters; ++i) temporary += kLetters[pick(generator)];
    return temporary;
}

// A folder's identity, to tell that ".." leads back to the folder a walk came down from.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId& other) const { return device == other.device && inode == other.inode; }
};

bool IdOf(int folder, FolderId& id) {
    struct stat info {};
    if (fstat(folder, &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// Removes every entry of the open folder that is not a folder (links among them, never followed)
// and lists the folders in it. False at the first failure, with errno set.
bool ClearFilesAndListFolders(int folder, std::vector<std::string>& folders) {
    const int copy = dup(folder);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        const int error = errno;
        if (copy >= 0) close(copy);
        errno = error;
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = errno == ENOENT;  // gone meanwhile
        } else if (S_ISDIR(info.st_mode)) {
            folders.emplace_back(name);
        } else if (unlinkat(folder, name, 0) != 0) {
            ok = errno == ENOENT;
        }
    }
    const int error = errno;
    closedir(dir);
    errno = error;
    return ok;
}

// Deletes the folder `name` in the open folder `parent` with everything in it, never following a
// link. It goes down one folder at a time and comes back up through "..", holding one folder open
// whatever the depth: a tree of any depth is removed under a small limit of open files. Each
// level keeps its name, its parent's identity and the names of the folders in it still to remove;
// climbing checks that ".." is still that parent, so a folder moved away meanwhile stops the
// removal instead of leading it elsewhere. False at the first failure, with errno set.
bool DeleteTree(int parent, const std::string& name) {
    struct Level {
        std::string name;  // in the folder above (for the top, in `parent`)
        FolderId parent;   // the folder above (not used for the top)
        bool listed = false;
        std::vector<std::string> folders;  // still to remove
    };
    Descriptor current(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (current.Get() < 0) return false;
    std::vector<Level> levels(1);
    levels[0].name = name;
    while (true) {
        Level& here = levels.back();
        if (!here.listed) {
            if (!ClearFilesAndListFolders(current.Get(), here.folders)) return false;
            here.listed = true;
        }
        if (!here.folders.empty()) {
            Level next;
            next.name = std::move(here.folders.back());
            here.folders.pop_back();
            if (!IdOf(current.Get(), next.parent)) return false;
            Descriptor down(openat(current.Get(), next.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (down.Get() < 0) return false;
            current = std::move(down);
            levels.push_back(std::move(next));
            continue;
        }
        if (levels.size() == 1) break;
        Descriptor up(openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        FolderId upId;
        if (up.Get() < 0 || !IdOf(up.Get(), upId)) return false;
        if (!(upId == levels.back().parent)) {
            errno = EXDEV;
            return false;
        }
        current = std::move(up);
        if (unlinkat(current.Get(), levels.back().name.c_str(), AT_REMOVEDIR) != 0) return false;
        levels.pop_back();
    }
    current.Reset();
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

int SweepTemporaries(int folder, int depth) {
    DIR* dir = fdopendir(dup(folder));
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode) && depth < kMaxSweepDepth) {
            Descriptor child(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.Get() >= 0) removed += SweepTemporaries(child.Get(), depth + 1);
        } else if (S_ISREG(info.st_mode) && HostFs_IsTemporaryName(name) && unlinkat(folder, name, 0) == 0) {
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

}  // namespace

HostFsInfo HostFs_Stat(const HostFsPlace& place) {
    HostFsInfo result;
    const Resolved r = Resolve(place, true);
    struct stat info {};
    if (!StatResolved(r, info)) return result;
    result.kind = S_ISREG(info.st_mode)   ? HostFsKind::File
                  : S_ISDIR(info.st_mode) ? HostFsKind::Folder
                                          : HostFsKind::Other;
    result.size = static_cast<uint64_t>(info.st_size);
    result.writable = faccessat(r.At(), r.name.c_str(), W_OK, r.StatFlags()) == 0;
    return result;
}

bool HostFs_CanRead(const HostFsPlace& place) {
    const Resolved r = Resolve(place, true);
    if (!r.ok) return false;
    // Non-blocking, so that asking about a pipe does not wait for a writer.
    Descriptor file(openat(r.At(), r.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | r.OpenFlags()));
    struct stat info {};
    return file.Get() >= 0 && fstat(file.Get(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool HostFs_ReadFile(const HostFsPlace& place, std::string& out) {
    const Resolved r = Resolve(place, true);
    if (!r.ok) return false;
    Descriptor file(openat(r.At(), r.name.c_str(), O_RDONLY | O_CLOEXEC | r.OpenFlags()));
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    while (true) {
        const ssize_t got = read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    out = std::move(bytes);
    return true;
}

HostFsReplacement::~HostFsReplacement() { Abort(); }

bool HostFsReplacement::Fail(int error) {
    m_error = std::strerror(error);
    Abort();
    return false;
}

bool HostFsReplacement::Begin(const HostFsPlace& place) {
    Abort();
    m_error.clear();
    Resolved r = Resolve(place, true);
    if (!r.ok) return Fail(r.error);
    if (r.name == "." || (!r.confined && r.name.back() == '/')) return Fail(EISDIR);
    m_folder = r.confined ? r.folder.Release() : AT_FDCWD;
    m_name = r.name;
    struct stat old {};
    const bool exists = fstatat(m_folder, m_name.c_str(), &old, r.StatFlags()) == 0;
    // A name the file system refuses fails here, not at the rename after every byte was written.
    if (!exists && errno == ENAMETOOLONG) return Fail(ENAMETOOLONG);
    const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
    for (int attempt = 0; attempt < 100 && m_file < 0; ++attempt) {
        m_temporary = TemporaryNameFor(m_name);
        m_file = openat(m_folder, m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_file < 0 && errno != EEXIST) break;
    }
    if (m_file < 0) {
        const int error = errno;
        m_temporary.clear();
        return Fail(error);
    }
    if (fchmod(m_file, mode) != 0) return Fail(errno);
    return true;
}

bool HostFsReplacement::Write(const void* data, size_t size) {
    if (m_file < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(m_file, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool HostFsReplacement::Commit() {
    if (m_file < 0) return false;
    if (fsync(m_file) != 0) return Fail(errno);
    const int file = m_file;
    m_file = -1;
    if (close(file) != 0) return Fail(errno);
    if (renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0) return Fail(errno);
    m_temporary.clear();
    Abort();
    return true;
}

void HostFsReplacement::Abort() {
    if (m_file >= 0) close(m_file);
    m_file = -1;
    if (!m_temporary.empty()) unlinkat(m_folder, m_temporary.c_str(), 0);
    m_temporary.clear();
    if (m_folder >= 0) close(m_folder);
    m_folder = -1;
}

bool HostFs_NameFits(const HostFsPlace& place) {
    const Resolved r = Resolve(place, true);
    if (!r.ok) return r.error != ENAMETOOLONG;
    struct stat info {};
    return fstatat(r.At(), r.name.c_str(), &info, r.StatFlags()) == 0 || errno != ENAMETOOLONG;
}

bool HostFs_MakeFolder(const HostFsPlace& place) {
    const Resolved r = Resolve(place, true);
    if (!r.ok) return false;
    if (mkdirat(r.At(), r.name.c_str(), 0777) == 0) return true;
    struct stat info {};
    return errno == EEXIST && StatResolved(r, info) && S_ISDIR(info.st_mode);
}

bool HostFs_MakeFolders(const HostFsPlace& place) {
    if (place.root.empty()) return MakeFoldersUnconfined(place.path);
    if (!MakeFoldersUnconfined(place.root)) return false;
    const Resolved r = Resolve(place, true, true, true);
    struct stat info {};
    return StatResolved(r, info) && S_ISDIR(info.st_mode);
}

bool HostFs_RemoveFile(const HostFsPlace& place) {
    const Resolved r = Resolve(place, false);
    return r.ok && r.name != "." && unlinkat(r.At(), r.name.c_str(), 0) == 0;
}

bool HostFs_Rename(const HostFsPlace& from, const HostFsPlace& to) {
    const Resolved source = Resolve(from, false);
    const Resolved target = Resolve(to, false);
    return source.ok && target.ok && source.name != "." && target.name != "." &&
           renameat(source.At(), source.name.c_str(), target.At(), target.name.c_str()) == 0;
}

bool HostFs_RemoveTree(const HostFsPlace& place, int* error) {
    const Resolved r = Resolve(place.root.empty() ? HostFsPlace{place.path, "/"} : place, false, false);
    int failure = r.ok ? 0 : r.error;
    if (r.ok && r.name == ".") failure = EINVAL;
    if (failure == 0 && DeleteTree(r.At(), r.name)) return true;
    if (failure == 0) failure = errno;
    if (error) *error = failure;
    return false;
}

bool HostFs_ListFolder(const HostFsPlace& place, std::vector<std::string>& names) {
    const Resolved r = Resolve(place, true);
    if (!r.ok) return false;
    DIR* dir = nullptr;
    const int fd = openat(r.At(), r.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | r.OpenFlags());
    if (fd < 0 || !(dir = fdopendir(fd))) {
        if (fd >= 0) close(fd);
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

bool HostFs_MatchesMask(const std::string& mask, const std::string& name) {
    return fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool HostFs_IsTemporaryName(const std::string& name) {
    if (name.size() == kTemporaryMarkLength + kTemporaryLetters &&
        name.compare(0, kTemporaryMarkLength, kTemporaryMark) == 0 && AllLettersOrDigits(name, kTemporaryMarkLength)) {
        return true;
    }
    // An older runner's ".<name>.runner-save-XXXXXX".
    constexpr size_t kSuffix = kTemporaryMarkLength + kOlderTemporaryLetters;
    if (name.size() <= kSuffix + 1 || name[0] != '.') return false;
    const size_t at = name.size() - kSuffix;
    return name.compare(at, kTemporaryMarkLength, kTemporaryMark) == 0 &&
           AllLettersOrDigits(name, at + kTemporaryMarkLength);
}

int HostFs_RemoveStaleTemporaries(const std::string& folder) {
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.Get() >= 0 ? SweepTemporaries(dir.Get(), 0) : 0;
}

size_t HostFs_MaxPathLength() { return PATH_MAX - 1; }

std::string HostFs_CurrentFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string HostFs_MakeUniqueFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}
