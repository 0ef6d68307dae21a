/*
 * Records animated GIFs for scripts, with giflib as the encoder and a script buffer as the output.
 * Opening a recording creates a growing buffer and a writer that carries the buffer's index, and
 * keeps the writer in a table whose slot number is the script's handle. Adding a surface turns its
 * pixels into palette indices and hangs them on the writer as a frame in memory. Encoding happens
 * only when the recording is saved: that empties the slot, writes the frames into the buffer and
 * releases the writer. The buffer then goes to a file and is freed, or passes to the script.
 */
#include "Files/Graphics/Function_Gif.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Graphics/GifPalette.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Platform/MemoryManager.h"

namespace {

// Only the starting size: the buffer is created as a growing one.
constexpr int kGifBufferSize = 16384;
// Applies to learned palettes only: 22 x 22 = 484 pixels is refused and 23 x 22 = 506 passes.
constexpr int kLearnedMinimumPixels = 503;
// The most pixels a frame may have (4096 x 4096): a GIF may be opened at up to 65535 x 65535, whose
// frames would ask for 20 GiB.
constexpr int64_t kMaxFramePixels = int64_t{1} << 24;

// Open recordings by script handle; a saved one leaves a null slot for the next gif_open.
std::vector<GifFileType*> g_gifs;

// The encoder's bytes go on at the buffer's position.
int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length) {
    // UserData holds the buffer's index itself, not a pointer to it, so it must never be
    // dereferenced. giflib takes a returned count below length as a failed write.
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData));
    Buffer_WriteRawByIndex(index, bytes, length);
    return length;
}

int32_t BufferOf(const GifFileType* gif) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData)); }

// Takes the lowest empty slot, or doubles a full table (1, 2, 4, ...) and returns the first new
// one. The slot is not reserved: it stays free until the caller stores a writer in it.
int32_t FreeSlot() {
    for (size_t i = 0; i < g_gifs.size(); ++i) {
        if (!g_gifs[i]) return static_cast<int32_t>(i);
    }
    const size_t first = g_gifs.size();
    g_gifs.resize(first == 0 ? 1 : first * 2, nullptr);
    return static_cast<int32_t>(first);
}

// Null for a handle out of range as well as for a slot already saved, so callers need one check.
GifFileType* OpenGif(int32_t handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= g_gifs.size()) return nullptr;
    return g_gifs[handle];
}

// A fixed palette with 3 bits of red, 3 of green and 2 of blue, indexed r * 32 + g * 4 + b. Each
// entry is the middle of its cell: r = 7 gives 7.5 * 255 * 0.125 = 239 and b = 3 gives 223, so
// index 255 is (239, 239, 223). The layout must match Gif_FixedIndex, whose results are looked up
// here.
ColorMapObject* FixedColourMap() {
    GifColorType colours[256];
    for (int r = 0; r < 8; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 4; ++b) {
                GifColorType& c = colours[r * 32 + g * 4 + b];
                c.Red = static_cast<GifByteType>((r + 0.5) * 255 * 0.125);
                c.Green = static_cast<GifByteType>((g + 0.5) * 255 * 0.125);
                c.Blue = static_cast<GifByteType>((b + 0.5) * 255 * 0.25);
            }
        }
    }
    return GifMakeMapObject(256, colours);
}

// Every frame loops for ever and shows for `delay` hundredths of a second.
void AddFrameExtensions(GifFileType* gif, SavedImage* frame, int index, int delay) {
    // Spelled as single characters so that sizeof is exactly the 11 bytes of the block's name,
    // with no closing zero.
    static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then the loop count as two bytes, low byte first; a count of 0 means
    // endless.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                         sizeof kLoopName, const_cast<GifByteType*>(kLoopName));
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                         sizeof kLoopForever, const_cast<GifByteType*>(kLoopForever));
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // Stores the delay on the writer's frame number index, so index must be the position of this
    // same frame.
    EGifGCBToSavedExtension(&control, gif, index);
}

// Reads the whole surface back: width × height words, red in the lowest byte; null when it cannot.
uint32_t* ReadSurface(int surface, int* width, int* height) {
    *width = Surface_GetWidth(surface);
    *height = Surface_GetHeight(surface);
    // The sizes are written even when null comes back. The caller frees the returned block with
    // Mem_Free.
    TextureD3D* texture = GR_Texture_Get(Surface_GetTexture(surface));
    if (!texture || *width < 1 || *height < 1) return nullptr;
    return reinterpret_cast<uint32_t*>(GR_D3D_ReadTexturePixels(texture, 0, 0, *width, *height));
}

// The library's close frees the writer and its global colour map but leaves the frames (their
// rasters, colour maps and extensions) to the caller.
void FreeFrames(SavedImage* frames, int count) {
    // A stand-alone owner that carries only the frame list, because giflib's free function takes a
    // whole GifFileType.
    GifFileType owner{};
    owner.SavedImages = frames;
    owner.ImageCount = count;
    GifFreeSavedImages(&owner);
}

// Closes the writer without writing and frees everything it holds.
void Discard(GifFileType* gif) {
    // Closing frees the writer, so the frame list must be read out of it first.
    SavedImage* frames = gif->SavedImages;
    const int count = gif->ImageCount;
    EGifCloseFile(gif, nullptr);
    FreeFrames(frames, count);
}

// Encodes the recording into its buffer and releases the writer; the buffer index, or -1.
int32_t Finish(int32_t handle) {
    GifFileType* gif = OpenGif(handle);
    if (!gif) return -1;
    // Buffer index, frames and colour map are taken out before encoding, since a successful spew
    // frees the writer. The slot is emptied first too, so the handle is dead whatever the outcome.
    const int32_t buffer = BufferOf(gif);
    g_gifs[handle] = nullptr;
    SavedImage* frames = gif->SavedImages;
    const int count = gif->ImageCount;
    // Writing the screen description puts a copy of the global colour map in its place, so the
    // original stays ours to free. A successful spew closes the writer itself.
    ColorMapObject* screenMap = gif->SColorMap;
    if (EGifSpew(gif) == GIF_ERROR) {
        // If encoding failed before the map was replaced, closing would free the original and the
        // call below would free it a second time; clearing the field prevents that.
        if (gif->SColorMap == screenMap) gif->SColorMap = nullptr;
        EGifCloseFile(gif, nullptr);
    }
    GifFreeMapObject(screenMap);
    FreeFrames(frames, count);
    return buffer;
}

void F_GifOpen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Set first, so that each early return answers -1.
    Result_SetReal(result, -1);
    if (argc < 2) {
        Error_Report("gif_open: must specify dimensions for gif", false);
        return;
    }
    const int32_t width = VLGetInt32(args, 0), height = VLGetInt32(args, 1);
    // An empty or negative raster cannot be encoded.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    // Comes after the size checks, so a refused size leaves no buffer behind.
    const int32_t slot = FreeSlot();
    const int32_t buffer = Buffer_Create(kGifBufferSize, eBuffer_Grow, 1);
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), WriteToBuffer, &error);
    if (!gif) {
        Buffer_Free(buffer);
        return;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    gif->SColorMap = FixedColourMap();
    if (argc > 2) {
        // Red is in the lowest byte: 0x0000FF is pure red, r = 7, and gives index 7 * 32 = 224.
        const auto colour = static_cast<uint32_t>(VLGetInt32(args, 2));
        gif->SBackGroundColor = Gif_FixedIndex(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    g_gifs[slot] = gif;
    Result_SetReal(result, slot);
}

void F_GifAddSurface(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    GifFileType* gif = argc >= 3 ? OpenGif(VLGetInt32(args, 0)) : nullptr;
    const int surface = argc >= 3 ? VLGetInt32(args, 1) : -1;
    if (!gif || !Surface_Exists(surface)) return;
    const int delay = VLGetInt32(args, 2);
    // The offsets count only as a pair: with four arguments the x is ignored and both stay 0.
    const int x = argc >= 5 ? VLGetInt32(args, 3) : 0;
    const int y = argc >= 5 ? VLGetInt32(args, 4) : 0;
    // The palette is learned from the frame unless a sixth argument of 0 asks for the fixed one.
    const bool learned = argc >= 6 ? VLGetInt32(args, 5) != 0 : true;
    const int width = gif->SWidth, height = gif->SHeight;
    // Multiplied in 64 bits, because 65535 x 65535 does not fit an int. Past this check the int
    // product below is in range.
    if (static_cast<int64_t>(width) * height > kMaxFramePixels) {
        char text[128];
        std::snprintf(text, sizeof text, "gif_add_surface: gif is larger than %lld pixels a frame",
                      static_cast<long long>(kMaxFramePixels));
        Error_Report(text, false);
        return;
    }
    const int count = width * height;

    int surfaceWidth = 0, surfaceHeight = 0;
    uint32_t* pixels = ReadSurface(surface, &surfaceWidth, &surfaceHeight);
    Result_SetReal(result, 0);
    if (!pixels) return;
    if (learned && count < kLearnedMinimumPixels) {
        Mem_Free(pixels);
        Error_Fatal("Gif too small");
        return;
    }
    // Frame pixel (i, j) shows surface pixel (x + i, y + j). With x = 10 and both 32 wide, columns
    // 0 to 21 are inside and 22 to 31 are not. pixelAt does no check of its own, so ask this
    // first.
    auto inside = [&](int i, int j) {
        return x + i >= 0 && x + i < surfaceWidth && y + j >= 0 && y + j < surfaceHeight;
    };
    auto pixelAt = [&](int i, int j) { return pixels[static_cast<size_t>(y + j) * surfaceWidth + (x + i)]; };

    // Plain malloc, not the engine's allocator, because giflib releases the raster with free.
    auto* raster = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(count)));
    if (!raster) {
        Mem_Free(pixels);
        Result_SetReal(result, -1);
        return;
    }
    std::memset(raster, gif->SBackGroundColor, static_cast<size_t>(count));
    ColorMapObject* map = nullptr;
    // The map stays null here, so the frame uses the writer's global palette, and pixels the
    // surface misses keep the background index set above.
    if (!learned) {
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                if (!inside(i, j)) continue;
                const uint32_t p = pixelAt(i, j);
                raster[j * width + i] = Gif_FixedIndex(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
            }
        }
    } else {
        // A learned palette has its own numbering, in which the background index means nothing, so
        // missed pixels go in as black words and take part in the learning.
        std::vector<uint32_t> frame(static_cast<size_t>(count), 0);
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                if (inside(i, j)) frame[static_cast<size_t>(j) * width + i] = pixelAt(i, j);
            }
        }
        uint8_t palette[256][3];
        Gif_LearnPalette(frame.data(), count, palette, raster);
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
        map = GifMakeMapObject(256, colours);
    }
    Mem_Free(pixels);

    // Appends an empty frame to the writer. Until this succeeds the raster and map are ours to
    // free; once attached they are released with the frame.
    SavedImage* saved = GifMakeSavedImage(gif, nullptr);
    if (!saved) {
        std::free(raster);
        GifFreeMapObject(map);
        Result_SetReal(result, -1);
        return;
    }
    // The frame covers the whole GIF from (0, 0); the offsets only moved where the surface was
    // read.
    saved->ImageDesc = {0, 0, width, height, false, map};
    saved->RasterBits = raster;
    AddFrameExtensions(gif, saved, gif->ImageCount - 1, delay);
}

void F_GifSave(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc < 2) return;
    const int32_t buffer = Finish(VLGetInt32(args, 0));
    if (buffer < 0) return;
    // The buffer is freed right after the save, since no script ever learns its index.
    if (IBuffer* bytes = Buffer_Get(buffer)) bytes->Save(VLGetString(args, 1), 0, -1);
    Buffer_Free(buffer);
    Result_SetReal(result, 0);
}

void F_GifSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The buffer belongs to the script from here on, which must free it.
    Result_SetReal(result, argc < 1 ? -1 : Finish(VLGetInt32(args, 0)));
}

// gif_open has -1 where the others have their smallest argument count, and reports a short call
// itself.
constexpr BuiltinRow kGifBuiltins[] = {
    {"gif_add_surface", F_GifAddSurface, 3},
    {"gif_save", F_GifSave, 2},
    {"gif_save_buffer", F_GifSaveBuffer, 1},
    {"gif_open", F_GifOpen, -1},
};

}  // namespace

const BuiltinTable Gif_Builtins = kGifBuiltins;

void Gif_FreeAll() {
    for (GifFileType*& gif : g_gifs) {
        if (!gif) continue;
        // The buffer's index lives in the writer, so it is read before Discard frees that.
        Buffer_Free(BufferOf(gif));
        Discard(gif);
        gif = nullptr;
    }
    g_gifs.clear();
}
