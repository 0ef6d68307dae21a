#pragma once
// Folder and file operations the runner's start-up needs beyond the standard library: resolving a
// path, listing a folder, and moving a file by a hard link so that nothing is ever overwritten.

#include <string>
#include <vector>

// The canonical absolute path of an existing file (symbolic links resolved); false when it does
// not exist or cannot be resolved.
bool HostOs_RealPath(const std::string& path, std::string* resolved);
// The current working folder; false when the system cannot say.
bool HostOs_CurrentFolder(std::string* folder);
// True for a plain file (not a link, folder or device) that its owner may write.
bool HostOs_IsWritablePlainFile(const std::string& path);
// Makes one folder (rwxr-xr-x); true when it was made or already exists.
bool HostOs_MakeFolder(const std::string& path);
// Gives the file a second name; false when `to` exists already (nothing is replaced).
bool HostOs_LinkNew(const std::string& from, const std::string& to);
// Removes one name of a file; false when it could not.
bool HostOs_RemoveName(const std::string& path);
// The names in a folder, "." and ".." among them, in the order the system lists them; false when
// the folder cannot be read.
bool HostOs_ListFolder(const std::string& folder, std::vector<std::string>* names);
