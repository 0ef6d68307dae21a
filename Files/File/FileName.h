#pragma once
// File-name helpers of the filename_ built-ins: text operations on a path. Both slash and
// backslash count as separators; folders come back with the runner's "/".

#include <string>

std::string Filename_Name(const char* path);
// The folder part with a trailing "/"; for a bare name, the folder of the copy the lookup order
// finds (save area, then bundle), or the empty text.
std::string Filename_Path(const char* path);
// The folder part without a trailing separator; for a bare name as Filename_Path.
std::string Filename_Dir(const char* path);
std::string Filename_Drive(const char* path);  // always empty: paths here have no drive
std::string Filename_Ext(const char* path);    // from the last full stop on, or empty
std::string Filename_ChangeExt(const char* path, const char* extension);
