#pragma once
// zip_unzip: extracts every file of a zip archive into a folder of the save area.

#include <cstdint>

// The largest entry that is extracted: an entry that claims more, or turns out to hold more than
// it claims, is refused with a console line and leaves the file it would have replaced.
constexpr uint64_t kZipMaxEntryBytes = uint64_t{256} << 20;

// Opens the archive at a resolved path and writes each file entry to "<destination>/<entry name>"
// through the save area. Entry names come from outside: a name that is absolute or climbs out of
// the destination with ".." is refused with a console line and not written. Folder entries (size
// 0) are skipped; entries are streamed in blocks, never held whole. The number of entries in the archive; 0 when it
// cannot be opened.
int Zip_ExtractAll(const char* archivePath, const char* destinationPath);

// The built-in: the archive by the lookup order (else its save-area path), the destination folder
// resolved into the save area.
int Zip_Unzip(const char* archive, const char* destination);
