#pragma once
// Binary files of the file_bin_ built-ins, by small integer handle (1 to 31): byte-wise access to
// a buffered file that is read whole when opened and written into the save area when closed.
// Mode 0 reads, 1 writes (starting empty), 2 reads and writes; any other mode opens like 2 but
// neither reads nor writes bytes.

#include <optional>

void File_InitBinaryTable();
// Closes every open file at shutdown (writable files are written into the save area).
void File_CloseAllBinary();

int BinaryFile_Open(const char* name, int mode);  // handle, or -1
void BinaryFile_Rewrite(int handle);
void BinaryFile_Close(int handle);
std::optional<int> BinaryFile_Position(int handle);
std::optional<int> BinaryFile_Size(int handle);
void BinaryFile_Seek(int handle, int position);
std::optional<int> BinaryFile_ReadByte(int handle);  // 0 with "Error reading byte." at the end
void BinaryFile_WriteByte(int handle, int byte);
