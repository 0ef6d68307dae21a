/*
 * Ties a map's JSON text to one machine id and turns it back into a new map. DsSecure_Encode puts
 * the stamp in front of the Base64 text, and DsSecure_Decode compares the stamp before it decodes
 * anything. The file and buffer functions only carry those bytes. Each stamp is computed afresh
 * from DsSecure_MachineId, whose own id is found once per process unless an override is set. The
 * buffer functions find no buffer until a lookup has been installed.
 */
#include "Files/DataStructures/DsSecureSave.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/File/LoadSave.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/MemoryManager.h"

namespace {

// The HMAC key: fixed, so a machine's stamp is the same on every run.
constexpr char kStampKey[] = "runner secure map save: machine stamp";
// Where the made-up id is kept when the system has none.
constexpr char kKeptIdFile[] = ".secure-save-machine-id";

std::optional<std::string> s_override;
DsSecureBufferLookup s_bufferLookup = nullptr;

// Takes at most 255 bytes and strips whitespace from the end, so the file's final newline does not
// become part of the id. A missing or blank file gives no value, and the caller tries its next
// source.
std::optional<std::string> ReadIdFile(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    char line[256] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    std::string id(line, n);
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (id.empty()) return std::nullopt;
    return id;
}

// Gives 32 digits from 16 random bytes, or an empty string when the source cannot be opened or
// reads short; FindMachineId takes the empty string as failure.
std::string RandomId() {
    unsigned char bytes[16] = {};
    if (FILE* random = std::fopen("/dev/urandom", "rb")) {
        const size_t n = std::fread(bytes, 1, sizeof bytes, random);
        std::fclose(random);
        if (n != sizeof bytes) return {};
    } else {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xa7 becomes "a7".
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

// The system's machine id; else the id kept in the save area, made on first use.
std::string FindMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (auto id = ReadIdFile(path)) return *id;
    }
    std::string kept;
    // A kept id is used before a new one is made. A fresh id on each run would change the stamp,
    // and earlier saves would be refused.
    if (LoadSave_LoadSaveFile(kKeptIdFile, kept) && !kept.empty()) return kept;
    std::string made = RandomId();
    // The new id counts only if it was stored, since the next run could not find it otherwise. The
    // fixed text returned below at least stays the same between runs.
    if (!made.empty() && LoadSave_WriteSaveFile(kKeptIdFile, made.data(), made.size())) {
        OutputConsole->Output("Secure saves: no system machine id; using one kept in the save area\n");
        return made;
    }
    OutputConsole->Output("Secure saves: no machine id available; saves are not bound to this machine\n");
    return "NOT SUPPORTED";
}

// HMAC-SHA-1 (RFC 2104) of a message under kStampKey, as 40 lower-case hexadecimal digits.
std::string HmacSha1Hex(const std::string& message) {
    uint8_t key[64] = {};
    std::memcpy(key, kStampKey, sizeof kStampKey - 1);  // shorter than a block: used as it is
    uint8_t inner[64];
    uint8_t outer[64];
    // Unused key bytes are zero, so the rest of each 64-byte pad is plain 0x36 or 0x5c.
    for (int i = 0; i < 64; ++i) {
        inner[i] = key[i] ^ 0x36;
        outer[i] = key[i] ^ 0x5c;
    }
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, inner, sizeof inner);
    SHA1_Input(&context, message.data(), message.size());
    SHA1_Result(&context);
    uint8_t innerDigest[20];
    for (int i = 0; i < 20; ++i) {
        // Takes the bytes of each 32-bit word from the high end: i = 5 is word 1 shifted right by
        // 16, its second byte.
        innerDigest[i] = static_cast<uint8_t>(context.intermediateHash[i / 4] >> (24 - 8 * (i % 4)));
    }
    // The context is used again for the outer pass, so the inner digest had to be copied out
    // before this reset.
    SHA1_Reset(&context);
    SHA1_Input(&context, outer, sizeof outer);
    SHA1_Input(&context, innerDigest, sizeof innerDigest);
    SHA1_Result(&context);
    char hex[41];
    SHA1_ToHex(&context, hex);
    return hex;
}

// Two digests of 40 digits make the 80 of DS_SECURE_STAMP_LENGTH, and the different prefixes make
// the halves differ. The comparisons read exactly that many characters, so the total must not
// shrink.
std::string Stamp() {
    const std::string& id = DsSecure_MachineId();
    return HmacSha1Hex("stamp part 1:" + id) + HmacSha1Hex("stamp part 2:" + id);
}

}  // namespace

const std::string& DsSecure_MachineId() {
    // The search runs on the first call even when an override is set, and it may then write the
    // kept id file.
    static const std::string machineId = FindMachineId();
    return s_override ? *s_override : machineId;
}

void DsSecure_SetMachineIdOverride(const char* id) {
    if (id) {
        s_override = id;
    } else {
        s_override.reset();
    }
}

char* DsSecure_MachineStamp() { return String_Duplicate(Stamp().c_str()); }

bool DsSecure_CheckStamp(const char* text) {
    // Reads 80 characters whatever the text's length, so the caller must supply at least that
    // many; null is simply false.
    return text && std::memcmp(text, Stamp().data(), DS_SECURE_STAMP_LENGTH) == 0;
}

std::string DsSecure_Encode(int32_t mapIndex) {
    // Allocated, not a literal, so the Mem_Free below suits it if the map is missing and the
    // pointer is left as it is. That text and its zero are 4 bytes, 8 characters in Base64, so
    // such a save is 88 characters long.
    char* json = String_Duplicate("{ }");
    DsMap_ToJsonText(mapIndex, &json);
    const size_t length = std::strlen(json) + 1;  // the terminating zero is saved too
    std::vector<char> base64(Base64_EncodedSize(length));
    Base64_Encode(json, length, base64.data());
    Mem_Free(json);
    return Stamp() + base64.data();
}

int32_t DsSecure_Decode(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    // The size is tested before the comparison, which would otherwise read past short data.
    if (!bytes || size < DS_SECURE_STAMP_LENGTH) return -1;
    if (std::memcmp(bytes, Stamp().data(), DS_SECURE_STAMP_LENGTH) != 0) return -1;
    // The copy gives the Base64 functions a terminated text, which data with only a size need not
    // have. They get it as a C string, so zero bytes that follow the Base64 in a buffer are
    // ignored.
    const std::string base64(bytes + DS_SECURE_STAMP_LENGTH, size - DS_SECURE_STAMP_LENGTH);
    // One zeroed byte more than the decoded size, so that JSON text saved without its own zero
    // still ends in one.
    std::vector<uint8_t> json(Base64_DecodedSize(base64.c_str()) + 1);
    Base64_Decode(base64.c_str(), json.size(), json.data(), true);
    return DsMap_FromJsonText(reinterpret_cast<const char*>(json.data()));
}

bool DsSecure_SaveFile(int32_t mapIndex, const char* name) {
    const std::string data = DsSecure_Encode(mapIndex);
    return LoadSave_WriteSaveFile(name, data.data(), data.size());
}

int32_t DsSecure_LoadFile(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    std::string data;
    // A name that resolves to no path and a file that cannot be read both give -1, the same result
    // as a refused stamp.
    if (path.empty() || !LoadSave_ReadWholeFile(path, data)) return -1;
    return DsSecure_Decode(data.data(), data.size());
}

void DsSecure_SetBufferLookup(DsSecureBufferLookup lookup) { s_bufferLookup = lookup; }

int DsSecure_SaveBuffer(int32_t mapIndex, int32_t bufferIndex) {
    IBuffer* buffer = s_bufferLookup ? s_bufferLookup(bufferIndex) : nullptr;
    if (!buffer) {
        Error_Fatal("Illegal Buffer Index %d", bufferIndex);
        return -1;
    }
    return buffer->Write(eBuffer_Text, BufferValue::Text(DsSecure_Encode(mapIndex)));
}

int32_t DsSecure_LoadBuffer(int32_t bufferIndex) {
    IBuffer* buffer = s_bufferLookup ? s_bufferLookup(bufferIndex) : nullptr;
    // Looks at the whole size, not at what is left after the position; the count returned by the
    // first read covers that case.
    if (!buffer || buffer->m_Size < static_cast<int>(DS_SECURE_STAMP_LENGTH)) return -1;
    std::string data(static_cast<size_t>(buffer->m_Size), '\0');
    const int read = buffer->ReadData(data.data(), 1, static_cast<int>(DS_SECURE_STAMP_LENGTH));
    if (read < static_cast<int>(DS_SECURE_STAMP_LENGTH)) return -1;
    // Asks for as much as could remain and keeps what came. With 200 bytes read from position 4,
    // 80 are taken, 120 asked for and 116 left, so data is cut to 196.
    const int rest = buffer->ReadData(data.data() + read, 1, buffer->m_Size - read);
    data.resize(static_cast<size_t>(read + rest));
    return DsSecure_Decode(data.data(), data.size());
}
