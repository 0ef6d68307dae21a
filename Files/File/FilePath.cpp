/*
 * Handles paths as text; only CurrentDirectory asks the host. Normalise builds the absolute form
 * that IsWithin and RelativeTo compare character by character, so their arguments must be in that
 * form already. ParentOf returns a view into its argument, which has to outlive the result.
 */
#include "Files/File/FilePath.h"

#include <vector>

#include "host/fs/HostFiles.h"

namespace FilePath {

std::string ToSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string Normalise(std::string_view path, std::string_view base) {
    std::string joined = ToSlashes(path);
    // Slashes are converted before this test, so "\x" counts as absolute too.
    if (joined.empty() || joined[0] != '/') joined = ToSlashes(base) + "/" + joined;

    std::vector<std::string_view> parts;
    // The parts are views into joined, which must stay unchanged until the result is built.
    std::string_view rest = joined;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to remove: "../../../.." against "/a" ends as "/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::string CurrentDirectory() { return HostFs_CurrentFolder(); }

std::string WithTrailingSlash(std::string_view folder) {
    std::string out(folder);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

static std::string_view WithoutTrailingSlash(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}

bool IsWithin(std::string_view path, std::string_view folder) {
    folder = WithoutTrailingSlash(folder);
    if (folder.empty()) return false;
    // The root's own slash is the separator, so the next-character test below would wrongly refuse
    // "/anything".
    if (folder == "/") return !path.empty() && path[0] == '/';
    if (path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string RelativeTo(std::string_view path, std::string_view folder) {
    folder = WithoutTrailingSlash(folder);
    // The cut throws if path is shorter than folder, hence the need for IsWithin first.
    std::string_view rest = folder == "/" ? path : path.substr(folder.size());
    while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    return std::string(rest);
}

std::string_view ParentOf(std::string_view path) {
    size_t at = path.find_last_of("/\\");
    return at == std::string_view::npos ? std::string_view() : path.substr(0, at);
}

}  // namespace FilePath
