#pragma once
// Buffered files: the whole file is read into a growable byte buffer when it is opened, reads and
// writes work on that buffer, and a writable file is written back in one piece into the save area
// when it is closed. Nothing reaches the disk before the close, and the close replaces the file
// as a whole, so a file is never partly written.

#include <memory>
#include <string>

#include "Files/File/IBuffer.h"

struct LoadSave_BufferedFile {
    std::unique_ptr<IBuffer> buffer;  // grow, alignment 1; its size is the length of the data
    bool text = false;                // the open mode held 't'
    std::string writePath;            // kept only when the file is writable
    bool write = false;               // written back on close
};

// Mode letters anywhere in the text: 't' text, 'r' read, 'w' write, 'a' append, '+' update. "w"
// starts empty, "r" fails for a missing file, "r+"/"rw" load and stay at the start, "a"/"a+"
// load when the file exists and stand at its end. In text mode a UTF-8 byte-order mark is
// skipped. Null for an empty path, or when nothing loaded and the file is not writable.
LoadSave_BufferedFile* LoadSave_fopenBuffered(const char* path, const char* mode);
// A read-only handle over a copy of the bytes (no byte-order-mark skip, never written).
LoadSave_BufferedFile* LoadSave_fopenFromMemory(const void* data, size_t size);
// Writes back a writable file, then frees the handle. False when the write failed (the old file
// is then still in place and a console line says why).
bool LoadSave_fcloseBuffered(LoadSave_BufferedFile* handle);

int LoadSave_freadBuffered(void* destination, int size, int count, LoadSave_BufferedFile* handle);
int LoadSave_fwriteBuffered(const void* source, int size, int count, LoadSave_BufferedFile* handle);
// Writes the text, turning every LF that does not follow a CR into CR LF.
int LoadSave_fputsBuffered(LoadSave_BufferedFile* handle, const char* text);
// The byte at the position (0 to 255); -1 at or past the end, and the position then moves one
// further past the end.
int LoadSave_fgetcBuffered(LoadSave_BufferedFile* handle);
// Skips blanks, then reads a number as strtod does, stopping at the end of the data. Returns the
// characters used; the value is 0 and only the blanks are consumed when there is no number.
int LoadSave_fscanRealBuffered(LoadSave_BufferedFile* handle, double* out);
// Origin 0 from the start, 1 from the position, 2 back from the end (IBuffer::Seek); another
// origin only returns the position.
int LoadSave_fseekBuffered(LoadSave_BufferedFile* handle, int offset, int origin);
int LoadSave_ftellBuffered(LoadSave_BufferedFile* handle);
bool LoadSave_feofBuffered(LoadSave_BufferedFile* handle);
// True at or past the end, or on a CR or LF.
bool LoadSave_feolnBuffered(LoadSave_BufferedFile* handle);
