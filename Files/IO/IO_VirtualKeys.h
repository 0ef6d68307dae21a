#pragma once
// Virtual keys: rectangles in GUI coordinates that act as a key or a mouse button while a touch
// (here: the left mouse button) is on them. They come from virtual_key_add and from options.ini.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kVirtualKeyCount = 128;
constexpr int32_t kVirtualKeySaveVersion = 852;

enum VirtualKeyFlags : int16_t {
    kVirtualKeyActive = 1,  // in use; hit-tested
    kVirtualKeyShown = 2,   // drawn
};

struct VirtualKey {
    int16_t flags;
    int16_t slot;  // the record's index; scripts hold slot + 1
    int32_t x1, y1, x2, y2;
    int32_t w, h;
    int32_t u, v;
    int32_t key;     // 0 when the key drives a mouse button
    int32_t button;  // 1..3
};

// One corner of a drawn key: position, colour and texture coordinates (24 bytes).
struct VirtualKeyVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The reads that loading from options.ini needs.
class IniReader {
public:
    virtual ~IniReader() = default;
    virtual int ReadInt(const char* section, const char* key, int fallback) const = 0;
    virtual std::string ReadString(const char* section, const char* key, const char* fallback) const = 0;
};

// The saved-game buffer's typed reads and writes.
class SaveWriter {
public:
    virtual ~SaveWriter() = default;
    virtual void WriteInt16(int16_t v) = 0;
    virtual void WriteInt32(int32_t v) = 0;
};
class SaveReader {
public:
    virtual ~SaveReader() = default;
    virtual bool ReadInt16(int16_t* v) = 0;  // false at the end of the data
    virtual bool ReadInt32(int32_t* v) = 0;
};

void IO_VirtualKeysAllocate();
void IO_VirtualKeysFree();
const VirtualKey* IO_VirtualKeyTable();  // null before IO_Init

int IO_VirtualKeyAlloc();  // the lowest free slot, -1 when all are in use
void IO_VirtualKeyFree(int slot);
void IO_VirtualKeyClearAll();

// virtual_key_add, virtual_key_delete, virtual_key_show, virtual_key_hide (handles are slot + 1).
int IO_VirtualKeyAdd(int x, int y, int w, int h, int key);
void IO_VirtualKeyDelete(int handle);
void IO_VirtualKeyShow(int handle);
void IO_VirtualKeyHide(int handle);

void IO_LoadVirtualKeys(const IniReader& ini);
// The texture name read from options.ini (kept, not drawn).
const std::string& IO_VirtualKeyTextureName();

// The per-frame hit test over the current touch table.
void IO_UpdateVirtualKeys();

// The triangles of the shown keys, in window coordinates; guiWidth and guiHeight are the GUI size,
// (xOffset, yOffset) the application surface's corner in the window.
std::vector<VirtualKeyVertex> IO_VirtualKeyTriangles(int guiWidth, int guiHeight, int windowWidth, int windowHeight,
                                                     int xOffset, int yOffset);
// Draws the shown keys through the hook that the graphics layer sets (window-space overlay,
// untextured triangle list). gui size: the GUI layer's size hook, else the window size.
extern void (*g_VirtualKeyDrawHook)(const VirtualKeyVertex* vertices, int count);
extern void (*g_VirtualKeyGuiSizeHook)(int* width, int* height);
void IO_DrawVirtualKeys();

void IO_WriteVirtualKeys(SaveWriter& out);
// False, with the table unchanged, for another version or a damaged piece.
bool IO_ReadVirtualKeys(SaveReader& in);
