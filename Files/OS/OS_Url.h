#pragma once
// Opening a web page in the user's browser. The URL is tidied (backslashes become slashes, runs of
// slashes become one except the two after the scheme's colon), then handed as the one argument of
// "xdg-open", started without a shell. Only http, https and mailto URLs without control characters
// are opened.

#include <string>

// The URL as it will be opened.
std::string OS_NormaliseUrl(const std::string& url);
// True for the URLs the browser may be started with.
bool OS_UrlIsAllowed(const std::string& url);
// 0 when the browser was started; 1 after printing why not and reporting "Could not launch openUrl".
double OpenURL(const char* url);
// Opens a file that the sandbox resolved (an absolute path) as a "file://" URL, likewise without a
// shell; 0 when started, 1 otherwise.
double OS_OpenFile(const std::string& path);
