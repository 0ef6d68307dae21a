// Digest and Base64 built-ins over the primitives of Support_Digest and Support_Base64.
// Digests are lower-case hexadecimal texts.
#include "Files/Function/Function_Digest.h"

#include <cstring>
#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_Digest.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// The text as 16-bit units, two bytes each, low byte first, without the closing 0 unit: what the
// "unicode" digests hash.
std::vector<uint8_t> UnitBytes(const char* text) {
    size_t units = Text_UTF16UnitCount(text);
    std::vector<uint16_t> buffer(units + 1);
    size_t written = Text_ToUTF16Units(text, units, buffer.data());
    std::vector<uint8_t> bytes(written * 2);
    for (size_t i = 0; i < written; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(buffer[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(buffer[i] >> 8);
    }
    return bytes;
}

void SetMD5(ScriptValue& result, const void* bytes, size_t length) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes, length);
    MD5_Final(&context);
    char hex[33];
    MD5_ToHex(&context, hex);
    Result_SetString(result, hex);
}

void SetSHA1(ScriptValue& result, const void* bytes, size_t length) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, bytes, length);
    if (!SHA1_Result(&context)) {
        Result_SetString(result, "");
        return;
    }
    char hex[41];
    SHA1_ToHex(&context, hex);
    Result_SetString(result, hex);
}

BUILTIN(F_MD5StringUTF8) {
    const char* text = VLGetString(args, 0);
    SetMD5(result, text, std::strlen(text));
}

BUILTIN(F_MD5StringUnicode) {
    auto bytes = UnitBytes(VLGetString(args, 0));
    SetMD5(result, bytes.data(), bytes.size());
}

BUILTIN(F_SHA1StringUTF8) {
    const char* text = VLGetString(args, 0);
    SetSHA1(result, text, std::strlen(text));
}

BUILTIN(F_SHA1StringUnicode) {
    auto bytes = UnitBytes(VLGetString(args, 0));
    SetSHA1(result, bytes.data(), bytes.size());
}

// The file's bytes, read like every script file: the save area first, then the game bundle. An
// empty text for a file in neither.
template <void (*Digest)(ScriptValue&, const void*, size_t)>
BUILTIN(F_FileDigest) {
    CStream file;
    file.LoadFile(VLGetString(args, 0), 0);
    if (!file.GetData()) {
        Result_SetString(result, "");
        return;
    }
    Digest(result, file.GetData(), static_cast<size_t>(file.size));
}

BUILTIN(F_Base64Encode) {
    const char* text = VLGetString(args, 0);
    size_t length = std::strlen(text);
    auto* out = static_cast<char*>(Mem_Alloc(Base64_EncodedSize(length)));
    Base64_Encode(text, length, out);
    Result_AdoptString(result, out);
}

// The decoded bytes as a text: up to the first zero byte.
BUILTIN(F_Base64Decode) {
    const char* text = VLGetString(args, 0);
    size_t capacity = 3 * std::strlen(text) / 4 + 4;
    auto* out = static_cast<uint8_t*>(Mem_Alloc(capacity));
    Base64_Decode(text, capacity, out, true);
    Result_AdoptString(result, reinterpret_cast<char*>(out));
}

}  // namespace

constexpr BuiltinRow kDigestBuiltins[] = {
    {"base64_encode", F_Base64Encode, 1},          {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_MD5StringUnicode, 1}, {"md5_string_utf8", F_MD5StringUTF8, 1},
    {"md5_file", F_FileDigest<SetMD5>, 1},         {"sha1_string_unicode", F_SHA1StringUnicode, 1},
    {"sha1_string_utf8", F_SHA1StringUTF8, 1},     {"sha1_file", F_FileDigest<SetSHA1>, 1},
};
const BuiltinTable Digest_Builtins = kDigestBuiltins;
