#include "host/audio/QuietAudioLibrary.h"

#include <dlfcn.h>

namespace {

// The library's error handler: file, line, function, error number and a printf format.
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void HostAudio_QuietTheSoundLibrary() {
    static const bool done = [] {
        // The audio layer opens the same shared object by this name; opening it first and keeping it
        // loaded makes the handler set here the one its calls meet. Without the library there is
        // nothing to silence.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return true;
        auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        if (set) set(Silent);
        return true;
    }();
    (void)done;
}
