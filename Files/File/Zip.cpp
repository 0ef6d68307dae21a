#include "Files/File/Zip.h"

#include <zip.h>

#include <string>

#include "Files/Base/Console.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"

namespace {

// The entry's path below the destination, or empty when the name would leave it.
std::string SafeEntryPath(const std::string& destination, const char* name) {
    const std::string relative = FilePath::ToSlashes(name);
    if (relative.empty() || relative[0] == '/') return std::string();
    const std::string target = FilePath::Normalise(relative, destination);
    if (target == FilePath::Normalise(destination, "/") || !FilePath::IsWithin(target, destination))
        return std::string();
    // ".." that stays inside is still refused: the archive names a place it does not own.
    for (size_t at = 0; (at = relative.find("..", at)) != std::string::npos; at += 2) {
        const bool startsPart = at == 0 || relative[at - 1] == '/';
        const bool endsPart = at + 2 == relative.size() || relative[at + 2] == '/';
        if (startsPart && endsPart) return std::string();
    }
    return target;
}

}  // namespace

int Zip_ExtractAll(const char* archivePath, const char* destinationPath) {
    int error = 0;
    zip_t* archive = archivePath && *archivePath ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        ReleaseConsole->Output("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    const std::string destination = FilePath::Normalise(destinationPath ? destinationPath : "", "/");
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0) continue;
        if (!(info.valid & ZIP_STAT_SIZE) || info.size == 0 || !info.name) continue;
        const std::string target = SafeEntryPath(destination, info.name);
        if (target.empty()) {
            ReleaseConsole->Output("UNZIP: refused entry %s\n", info.name);
            continue;
        }
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entry) continue;
        std::string data(static_cast<size_t>(info.size), '\0');
        zip_int64_t got = zip_fread(entry, data.data(), info.size);
        zip_fclose(entry);
        if (got < 0 || static_cast<zip_uint64_t>(got) < info.size) {
            ReleaseConsole->Output("read underflow detected\n");
            continue;
        }
        if (!LoadSave_WriteSaveFile(target.c_str(), data.data(), data.size()))
            ReleaseConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_close(archive);
    return static_cast<int>(count);
}

int Zip_Unzip(const char* archive, const char* destination) {
    std::string archivePath, destinationPath;
    if (!LoadSave_FindFile(archive, archivePath)) LoadSave_ResolveSavePath(archivePath, archive);
    LoadSave_ResolveSavePath(destinationPath, destination);
    if (destinationPath.empty()) return 0;
    return Zip_ExtractAll(archivePath.c_str(), destinationPath.c_str());
}
