// The HTTP built-ins. Each returns the new request's id at once, or -1 for an address that begins
// with neither "http://" nor "https://" (then no request is made); the result comes as event 62.

#include "Files/Networking/Function_Http.h"

#include <algorithm>

#include "Files/File/IBuffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/LoadSave.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/NetTable.h"

namespace {

// The result is -1 from the start, so a refused address can simply return. Marking HTTP as used
// comes before that test and also counts for a refused call; it lets later failures be written to
// the console.
void F_HttpPostString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Http_MarkUsed();
    Result_SetReal(result, -1);
    const char* url = VLGetString(args, 0);
    if (!Http_IsWebAddress(url)) return;
    HttpStart start;
    start.url = url;
    start.method = "POST";
    start.body = VLGetString(args, 1);
    start.hasBody = true;
    // Makes the worker add the form content type to the request's headers.
    start.formBody = true;
    Result_SetReal(result, Http_Start(std::move(start)));
}

void F_HttpGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Http_MarkUsed();
    Result_SetReal(result, -1);
    const char* url = VLGetString(args, 0);
    if (!Http_IsWebAddress(url)) return;
    HttpStart start;
    start.url = url;
    Result_SetReal(result, Http_Start(std::move(start)));
}

void F_HttpGetFile(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Http_MarkUsed();
    Result_SetReal(result, -1);
    const char* url = VLGetString(args, 0);
    if (!Http_IsWebAddress(url)) return;
    HttpStart start;
    start.url = url;
    start.finish = HttpFinish::ToFile;
    // The path is resolved and its directories are made at the call; the file itself is written
    // when the request completes.
    LoadSave_ResolveSavePath(start.path, VLGetString(args, 1));
    if (!start.path.empty()) File_CreateDirectoriesForPath(start.path);
    Result_SetReal(result, Http_Start(std::move(start)));
}

// The fourth argument plays one of three parts: a string is the body, a buffer with used bytes is
// the body, and a buffer without them receives the answer. An id that names no buffer sends no
// body.
void F_HttpRequest(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Http_MarkUsed();
    Result_SetReal(result, -1);
    HttpStart start;
    start.url = VLGetString(args, 0);
    start.method = VLGetString(args, 1);
    // Below 0 means that no buffer gives the body's size.
    int64_t bodySize = -1;
    if (args[3].IsString()) {
        start.body = VLGetString(args, 3);
        start.hasBody = true;
    } else if (IBuffer* buffer = g_NetworkServices.findBuffer(VLGetInt32(args, 3))) {
        if (buffer->m_UsedSize > 0) {
            bodySize = buffer->m_UsedSize;
            start.hasBody = true;
        } else {
            // No body: the answer goes into this buffer.
            start.finish = HttpFinish::ToBuffer;
            start.buffer = VLGetInt32(args, 3);
        }
    }
    // Has to run before the body is copied, because a Content-Length entry in the map can shorten
    // it: with 100 bytes used and an entry of 40, bodySize comes back as 40 and 40 bytes are sent.
    start.headers = Http_BuildHeaders(VLGetInt32(args, 2), &bodySize);
    if (start.hasBody && !args[3].IsString()) {
        IBuffer* buffer = g_NetworkServices.findBuffer(VLGetInt32(args, 3));
        // A negative Content-Length entry would come through as a negative size; it is clamped to
        // 0 here.
        const int64_t size = std::clamp<int64_t>(bodySize, 0, buffer->m_UsedSize);
        start.body.assign(reinterpret_cast<const char*>(buffer->m_pData), size_t(size));
    }
    // Tested last here, after the arguments are read; the result is still -1 from above.
    if (!Http_IsWebAddress(start.url.c_str())) return;
    Result_SetReal(result, Http_Start(std::move(start)));
}

void F_HttpGetRequestCrossOrigin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, "");
}

void F_HttpSetRequestCrossOrigin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// The number in each row is the count of arguments the script passes.
constexpr BuiltinRow kRows[] = {
    {"http_post_string", F_HttpPostString, 2},
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_request", F_HttpRequest, 4},
    {"http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0},
    {"http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1},
};

}  // namespace

const BuiltinTable Http_Builtins = kRows;
