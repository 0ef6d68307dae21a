/*
 * Unpacks a zip archive into a folder of the save area. Zip_Unzip resolves both names, and
 * Zip_ExtractAll loads the archive into memory and walks its entries. Each entry's name goes
 * through SafeEntryPath and its claimed size is checked before ExtractEntry streams the data to
 * disk. A refused or failed entry is reported or skipped, and the walk goes on with the next one.
 */
#include "Files/File/Zip.h"

#include <zip.h>

#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"

namespace {

constexpr size_t kBlockBytes = 64 * 1024;

// The entry's path below the destination, or empty when the name would leave it.
std::string SafeEntryPath(const std::string& destination, const char* name) {
    const std::string relative = FilePath::ToSlashes(name);
    if (relative.empty() || relative[0] == '/') return std::string();
    const std::string target = FilePath::Normalise(relative, destination);
    // A name that resolves to the destination folder itself, such as ".", is no file to write and
    // is refused along with those outside it.
    if (target == FilePath::Normalise(destination, "/") || !FilePath::IsWithin(target, destination))
        return std::string();
    // ".." that stays inside is still refused: the archive names a place it does not own.
    for (size_t at = 0; (at = relative.find("..", at)) != std::string::npos; at += 2) {
        // Only a whole part equal to ".." counts: "a/../b.txt" is refused, while "a..b" passes
        // because its dots touch other characters.
        const bool startsPart = at == 0 || relative[at - 1] == '/';
        const bool endsPart = at + 2 == relative.size() || relative[at + 2] == '/';
        if (startsPart && endsPart) return std::string();
    }
    return target;
}

// Streams one entry in blocks into its file through a replacement, so that nothing larger than a
// block is held and a failed or refused entry leaves the file that was there before.
void ExtractEntry(zip_t* archive, zip_int64_t index, const zip_stat_t& info, const std::string& target) {
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!entry) return;
    HostFsReplacement replacement;
    std::string path;
    // The full path is resolved again for each entry, since a folder below the destination may
    // itself be a link that leads out of the save area.
    LoadSave_ResolveSavePath(path, target.c_str());
    bool writing = !path.empty() && File_CreateDirectoriesForPath(path) && replacement.Begin(LoadSave_PlaceOf(path));
    zip_uint64_t total = 0;
    bool tooLarge = false;
    std::vector<char> block(kBlockBytes);
    while (true) {
        const zip_int64_t got = zip_fread(entry, block.data(), block.size());
        if (got <= 0) break;
        total += static_cast<zip_uint64_t>(got);
        // Tested before the block is written, so the bytes that cross the limit never reach the
        // replacement. An entry that claims 100 bytes but yields 150 stops here.
        if (total > kZipMaxEntryBytes || total > info.size) {
            tooLarge = true;
            break;
        }
        // After a failed write the loop keeps reading without writing, so the size checks below
        // still see the true total.
        if (writing) writing = replacement.Write(block.data(), static_cast<size_t>(got));
    }
    zip_fclose(entry);
    if (tooLarge) {
        replacement.Abort();
        ReleaseConsole->Output("UNZIP: refused entry %s: more data than it claims or above %llu MiB\n", info.name,
                               static_cast<unsigned long long>(kZipMaxEntryBytes >> 20));
        return;
    }
    if (total < info.size) {
        // A short entry never replaces a whole file.
        replacement.Abort();
        ReleaseConsole->Output("read underflow detected\n");
        return;
    }
    if (!writing || !replacement.Commit()) ReleaseConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
}

}  // namespace

int Zip_ExtractAll(const char* archivePath, const char* destinationPath) {
    // The archive is read through the save area's rules like every other file, then opened from
    // memory.
    std::string bytes;
    zip_t* archive = nullptr;
    if (archivePath && *archivePath && LoadSave_ReadWholeFile(archivePath, bytes)) {
        zip_error_t error;
        zip_error_init(&error);
        // The source only points into bytes, which must therefore outlive the archive. Once
        // opened, the archive owns the source; if opening fails, it has to be freed here.
        if (zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)) {
            archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!archive) zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    if (!archive) {
        ReleaseConsole->Output("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    const std::string destination = FilePath::Normalise(destinationPath ? destinationPath : "", "/");
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0) continue;
        // Entries of size 0 are passed over silently, so neither folder entries nor empty files
        // are created from the archive.
        if (!(info.valid & ZIP_STAT_SIZE) || info.size == 0 || !info.name) continue;
        const std::string target = SafeEntryPath(destination, info.name);
        if (target.empty()) {
            ReleaseConsole->Output("UNZIP: refused entry %s\n", info.name);
            continue;
        }
        // Judged by the claim alone, before any data is unpacked; an entry of exactly the limit is
        // still let through.
        if (info.size > kZipMaxEntryBytes) {
            ReleaseConsole->Output("UNZIP: refused entry %s: larger than %llu MiB\n", info.name,
                                   static_cast<unsigned long long>(kZipMaxEntryBytes >> 20));
            continue;
        }
        ExtractEntry(archive, i, info, target);
    }
    zip_close(archive);
    // Counts the entries in the archive, not the files written: three entries with one refused
    // still give 3.
    return static_cast<int>(count);
}

int Zip_Unzip(const char* archive, const char* destination) {
    std::string archivePath, destinationPath;
    // When the archive is not found, its save area path is used instead, so Zip_ExtractAll can
    // report the failure with a path.
    if (!LoadSave_FindFile(archive, archivePath)) LoadSave_ResolveSavePath(archivePath, archive);
    LoadSave_ResolveSavePath(destinationPath, destination);
    // An empty path means the destination was not accepted, so the archive is not even read.
    if (destinationPath.empty()) return 0;
    return Zip_ExtractAll(archivePath.c_str(), destinationPath.c_str());
}
