/*
 * Answers questions about the machine and its user from environment variables, the host layer and
 * the graphics back end. Language and region both split the same locale name, so they follow the
 * same variable. The machine id goes through a keyed hash before it is returned, with the project
 * name as the key. Each query reads its source afresh, and most have a fixed answer such as "--"
 * or -1 for when nothing usable is found.
 */
#include "Files/OS/OS_Info.h"

#include <cstdlib>
#include <cstring>

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Support/Support_Digest.h"
#include "host/os/SystemInfo.h"
#include "host/window/Window.h"

namespace {

// The language codes the runner knows, in the order of the system's language table.
constexpr const char* kLanguageCodes[] = {
    "af", "sq", "gsw", "am",  "ar",  "hy",  "as",  "az", "ba",  "eu", "be", "bn",  "br",  "bg",  "ku", "chr", "ca",
    "zh", "co", "hr",  "cs",  "da",  "prs", "dv",  "nl", "en",  "et", "fo", "fil", "fi",  "fr",  "fy", "gl",  "ka",
    "de", "el", "kl",  "gu",  "ha",  "haw", "he",  "hi", "hu",  "is", "ig", "id",  "iu",  "ga",  "xh", "zu",  "it",
    "ja", "kn", "kk",  "kh",  "qut", "rw",  "kok", "ko", "ky",  "lo", "lv", "lt",  "dsb", "lb",  "mk", "ms",  "ml",
    "mt", "mi", "arn", "mr",  "moh", "mn",  "ne",  "no", "oc",  "or", "ps", "pl",  "pt",  "ff",  "pa", "quz", "ro",
    "rm", "ru", "sah", "smn", "sa",  "nso", "tn",  "si", "sk",  "sl", "es", "sw",  "sv",  "syr", "tg", "tzm", "ta",
    "tt", "te", "th",  "bo",  "ti",  "tr",  "tk",  "uk", "hsb", "ur", "ug", "uz",  "vi",  "cy",  "wo", "ii",  "yo",
};

// The user's locale name, as the C library would choose it for messages.
std::string LocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset: with LC_ALL="" and LANG="da_DK" the
        // answer is "da_DK", provided LC_MESSAGES is unset or empty.
        if (value && *value) return value;
    }
    return {};
}

// language[_TERRITORY][.codeset][@modifier]
void SplitLocale(const std::string& locale, std::string& language, std::string& territory) {
    // The codeset and modifier are cut off first, so an underscore inside them is not taken for
    // the territory's. "sr_RS@latin" becomes "sr_RS", then "sr" and "RS"; without a separator the
    // whole name is kept.
    const size_t end = locale.find_first_of(".@");
    const std::string head = locale.substr(0, end);
    const size_t underscore = head.find('_');
    language = head.substr(0, underscore);
    territory = underscore == std::string::npos ? std::string() : head.substr(underscore + 1);
}

// HMAC-SHA-1 (RFC 2104) of the message under the key.
void HmacSha1(const std::string& key, const std::string& message, uint8_t digest[20]) {
    // The zeros pad a key shorter than the 64-byte block, as HMAC requires.
    uint8_t block[64] = {};
    // Writes the five hash words with the highest byte first: a word 0x01020304 comes out as 01 02
    // 03 04.
    auto result = [](SHA1Context& context, uint8_t out[20]) {
        SHA1_Result(&context);
        for (int i = 0; i < 20; ++i)
            out[i] = static_cast<uint8_t>(context.intermediateHash[i / 4] >> (24 - 8 * (i % 4)));
    };
    SHA1Context context;
    // A key longer than one block is replaced by its 20-byte hash, and the remaining 44 bytes stay
    // zero.
    if (key.size() > sizeof block) {
        SHA1_Reset(&context);
        SHA1_Input(&context, key.data(), key.size());
        result(context, block);
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    uint8_t inner[64], outer[64];
    for (int i = 0; i < 64; ++i) inner[i] = block[i] ^ 0x36, outer[i] = block[i] ^ 0x5c;
    uint8_t innerDigest[20];
    // The inner hash has to be finished before the outer one starts, since its digest is the outer
    // one's message; the reset lets both use the same context.
    SHA1_Reset(&context);
    SHA1_Input(&context, inner, sizeof inner);
    SHA1_Input(&context, message.data(), message.size());
    result(context, innerDigest);
    SHA1_Reset(&context);
    SHA1_Input(&context, outer, sizeof outer);
    SHA1_Input(&context, innerDigest, sizeof innerDigest);
    result(context, digest);
}

}  // namespace

// The match is exact and case-sensitive. The pointer returned is to static text, so the caller
// need not free it and it outlives the local strings.
const char* OS_GetLanguage() {
    std::string language, territory;
    SplitLocale(LocaleName(), language, territory);
    for (const char* code : kLanguageCodes) {
        if (language == code) return code;
    }
    return "--";
}

// The language is not checked against the table here, so "xx_YY" still gives "YY".
std::string OS_GetRegion() {
    std::string language, territory;
    SplitLocale(LocaleName(), language, territory);
    return territory.empty() ? "--" : territory;
}

double OS_GetDpiX() {
    // Both values start at 96, which is therefore the answer if the call below writes nothing.
    float x = 96, y = 96;
    HostWindow_DisplayDpi(&x, &y);
    return x;
}

double OS_GetDpiY() {
    float x = 96, y = 96;
    HostWindow_DisplayDpi(&x, &y);
    return y;
}

bool OS_IsNetworkConnected() { return HostOs_NetworkConnected(); }

double OS_GetVersion() {
    const std::string release = HostOs_KernelRelease();
    char* end = nullptr;
    const long major = std::strtol(release.c_str(), &end, 10);
    // The first test catches text that does not start with a number, the second a major number
    // with no dot after it. For "6.8.0" the parse gives 6 and 8, and the result is 6 × 65536 + 8 =
    // 393224.
    if (end == release.c_str() || *end != '.') return -1;
    const char* minorText = end + 1;
    const long minor = std::strtol(minorText, &end, 10);
    if (end == minorText) return -1;
    return static_cast<double>(major) * 65536.0 + static_cast<double>(minor);
}

int32_t OS_GetCpuDetails() { return 0; }
int32_t OS_GetDevice() { return -1; }

std::string OS_MachineGuid(const std::string& machineId, const std::string& gameName) {
    uint8_t digest[20];
    // The game's name is the key and the machine's id the message, so the same machine gives
    // different games different results.
    HmacSha1(gameName, machineId, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string guid;
    // Only the first 16 of the 20 digest bytes are used. Hyphens before bytes 4, 6, 8 and 10 give
    // groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
        guid += kHex[digest[i] >> 4];
        guid += kHex[digest[i] & 15];
    }
    return guid;
}

std::string OS_GetMachineId() {
    const std::string id = HostOs_MachineId();
    if (id.empty()) return "NOT SUPPORTED";
    return OS_MachineGuid(id, LoadSave_GetProjectName());
}

int32_t OS_GetInfo() {
    // Held until the return, so that the map is created and filled under one lock.
    DsMutexHold hold;
    // The adapter's name from the graphics back end; the numeric details do not exist here.
    const DsMapPair description[] = {{"video_adapter_description", 0, g_D3DDisplay.adapterDescription.c_str()}};
    const int32_t map = DsMap_CreateWithPairs(1, description);
    for (const char* key :
         {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid", "video_adapter_revision",
          "video_adapter_dedicatedvideomemory", "video_adapter_dedicatedsystemmemory",
          "video_adapter_sharedsystemmemory", "video_d3d11_device", "video_d3d11_context"}) {
        DsMap_TryAddReal(map, key, 0);
    }
    return map;
}

// A null name counts as not set. On false, out keeps its old content; a variable set to nothing
// returns true with an empty string.
bool OS_GetEnvironmentVariable(const char* name, std::string& out) {
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) return false;
    out = value;
    return true;
}
