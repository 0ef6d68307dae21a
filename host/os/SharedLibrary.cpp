#include "host/os/SharedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <type_traits>
#include <utility>

namespace {

// The folder part of a path: up to and including the last '/'; empty when there is none.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool HostLibrary_FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* HostLibrary_Open(const std::string& path, int* errorCode, std::string* reason) {
    if (errorCode) *errorCode = 0;
    if (reason) reason->clear();
    char previous[PATH_MAX];
    const bool remembered = getcwd(previous, sizeof previous) != nullptr;
    const std::string folder = FolderOf(path);
    const bool switched = remembered && !folder.empty() && chdir(folder.c_str()) == 0;
    // dlopen itself sets no error number: a missing file is ENOENT, anything else a bad format.
    const bool exists = HostLibrary_FileExists(path);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        if (errorCode) *errorCode = exists ? ENOEXEC : ENOENT;
        if (reason && why) *reason = why;
    }
    if (switched && chdir(previous) != 0) {
        // The folder we came from is gone; nothing better to return to.
    }
    return library;
}

void* HostLibrary_Symbol(void* library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void HostLibrary_Close(void* library) {
    if (library) dlclose(library);
}

namespace {

// One shape: the entry cast to the exact function type its arguments and result make, called
// with each argument taken from the real or the text column by its position.
template <uint32_t Mask, size_t I>
using ArgumentType = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <uint32_t Mask, size_t I>
ArgumentType<Mask, I> Argument(const HostCallArguments& a) {
    if constexpr (((Mask >> I) & 1u) != 0)
        return a.texts[I];
    else
        return a.reals[I];
}

template <typename R, uint32_t Mask, size_t... I>
R Invoke(void* entry, const HostCallArguments& a, std::index_sequence<I...>) {
    using Function = R (*)(ArgumentType<Mask, I>...);
    return reinterpret_cast<Function>(entry)(Argument<Mask, I>(a)...);
}

using Shape = HostCallResult (*)(void* entry, const HostCallArguments& arguments);

template <bool TextResult, size_t Count, uint32_t Mask>
HostCallResult CallShape(void* entry, const HostCallArguments& a) {
    HostCallResult result;
    if constexpr (TextResult)
        result.text = Invoke<const char*, Mask>(entry, a, std::make_index_sequence<Count>{});
    else
        result.real = Invoke<double, Mask>(entry, a, std::make_index_sequence<Count>{});
    return result;
}

// Every real/text mix of `Count` arguments (2^Count shapes), indexed by the mask.
template <bool TextResult, size_t Count, uint32_t... Masks>
constexpr std::array<Shape, sizeof...(Masks)> MixedRow(std::integer_sequence<uint32_t, Masks...>) {
    return {CallShape<TextResult, Count, Masks>...};
}

template <bool TextResult, size_t Count>
constexpr auto kMixed = MixedRow<TextResult, Count>(std::make_integer_sequence<uint32_t, (1u << Count)>{});

template <bool TextResult>
Shape MixedShape(int count, uint32_t mask) {
    switch (count) {
        case 0: return kMixed<TextResult, 0>[mask];
        case 1: return kMixed<TextResult, 1>[mask];
        case 2: return kMixed<TextResult, 2>[mask];
        case 3: return kMixed<TextResult, 3>[mask];
        case 4: return kMixed<TextResult, 4>[mask];
    }
    return nullptr;
}

// All-real shapes of 0 to 16 arguments.
template <bool TextResult, size_t... Counts>
constexpr std::array<Shape, sizeof...(Counts)> RealRow(std::index_sequence<Counts...>) {
    return {CallShape<TextResult, Counts, 0u>...};
}

template <bool TextResult>
constexpr auto kReals = RealRow<TextResult>(std::make_index_sequence<kHostCallMaxArguments + 1>{});

}  // namespace

bool HostLibrary_Call(void* entry, int argumentCount, uint32_t textMask, bool textResult,
                      const HostCallArguments& arguments, HostCallResult* result) {
    *result = HostCallResult{};
    if (!entry || argumentCount < 0 || argumentCount > kHostCallMaxArguments) return false;
    Shape shape = nullptr;
    if (argumentCount <= kHostCallMaxMixedArguments) {
        const uint32_t mask = textMask & ((1u << argumentCount) - 1u);
        shape = textResult ? MixedShape<true>(argumentCount, mask) : MixedShape<false>(argumentCount, mask);
    } else {
        if ((textMask & ((1u << argumentCount) - 1u)) != 0) return false;
        shape = textResult ? kReals<true>[argumentCount] : kReals<false>[argumentCount];
    }
    if (!shape) return false;
    *result = shape(entry, arguments);
    return true;
}
