/*
 * Keeps a fixed table of on-screen rectangles and turns touches on them into key and mouse button
 * states. IO_VirtualKeysAllocate must run first; after it, records come from scripts, from the ini
 * reader or from a saved game. Each update maps the active touches into GUI space, builds a bit
 * mask of the slots hit and compares it with the previous mask to write pressed, down and released
 * flags into g_Input. Drawing is separate: shown records become triangles that go to a hook. A
 * slot counts as free when its flags are 0, and scripts hold the slot number plus one.
 */
#include "Files/IO/IO_VirtualKeys.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

void (*g_VirtualKeyDrawHook)(const VirtualKeyVertex* vertices, int count) = nullptr;
void (*g_VirtualKeyGuiSizeHook)(int* width, int* height) = nullptr;

namespace {

// Null before allocation and after IO_VirtualKeysFree; otherwise it holds exactly kVirtualKeyCount
// records, also after a load.
std::unique_ptr<VirtualKey[]> g_keys;
std::string g_textureName;
// Bit i is set when slot i was hit in the last update.
uint32_t g_previousHits = 0;

// A text shorter than the prefix compares unequal, so no length check is needed. The match is
// case-sensitive.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// An unknown name gives 0, which the update treats as "no key" or "no button". The mask keeps the
// result in 0..255: mb_any, -1 in the built-in list, becomes 255.
int ConstantLow8(const std::string& name) {
    int value = 0;
    if (!InputServices_LookupConstant(name.c_str(), &value)) return 0;
    return value & 0xFF;
}

// A VK_ name is looked up, and other text gives the code of its first character, so "A" gives 65.
// Empty text, leading white space and MB_ names give 0, which leaves the record free to drive a
// mouse button.
int KeyFromText(const std::string& text) {
    if (StartsWith(text, "VK_")) return ConstantLow8(text);
    if (StartsWith(text, "MB_") || (!text.empty() && std::isspace(static_cast<unsigned char>(text[0])))) return 0;
    return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

// Sets flags and clears none, so a state already written by another source or another virtual key
// survives. A touch lasting three frames gives pressed, down, down, and the first frame without it
// gives released.
void SetEdge(uint8_t* pressed, uint8_t* down, uint8_t* released, bool hit, bool changed) {
    if (hit && changed) *pressed = 1;
    if (hit && !changed) *down = 1;
    if (changed && !hit) *released = 1;
}

}  // namespace

void IO_VirtualKeysAllocate() {
    g_keys.reset(new VirtualKey[kVirtualKeyCount]);
    for (int i = 0; i < kVirtualKeyCount; ++i) {
        g_keys[i] = VirtualKey{};
        g_keys[i].slot = int16_t(i);
    }
    // Clearing the old mask keeps a hit on the former table from showing up as a release or a held
    // key on the new one.
    g_previousHits = 0;
}

void IO_VirtualKeysFree() {
    g_keys.reset();
    g_textureName.clear();
}

const VirtualKey* IO_VirtualKeyTable() { return g_keys.get(); }

// Finds a slot but does not reserve it: until the caller sets flags, a second call returns the
// same number.
int IO_VirtualKeyAlloc() {
    if (!g_keys) return -1;
    for (int i = 0; i < kVirtualKeyCount; ++i)
        if (g_keys[i].flags == 0) return i;
    return -1;
}

void IO_VirtualKeyFree(int slot) {
    // Clearing flags is enough to free a record; the other fields keep old values until the slot
    // is filled again.
    if (g_keys && slot >= 0 && slot < kVirtualKeyCount) g_keys[slot].flags = 0;
}

void IO_VirtualKeyClearAll() {
    if (!g_keys) return;
    for (int i = 0; i < kVirtualKeyCount; ++i) g_keys[i].flags = 0;
}

// Returns a handle, slot + 1, so the first key gets 1, and -1 means that the table is full or not
// allocated. The far edges are stored ready for the hit test: x = 10 and w = 30 give x2 = 40.
int IO_VirtualKeyAdd(int x, int y, int w, int h, int key) {
    int slot = IO_VirtualKeyAlloc();
    if (slot < 0) return -1;
    VirtualKey& k = g_keys[slot];
    k.x1 = x;
    k.y1 = y;
    k.w = w;
    k.h = h;
    k.key = key;
    k.x2 = x + w;
    k.y2 = y + h;
    // A new key reacts to touches at once but is not drawn until IO_VirtualKeyShow sets the second
    // flag.
    k.flags = kVirtualKeyActive;
    k.u = k.v = k.button = 0;
    return slot + 1;
}

// Handle 0 or -1 turns into a negative slot, which IO_VirtualKeyFree ignores.
void IO_VirtualKeyDelete(int handle) { IO_VirtualKeyFree(handle - 1); }

void IO_VirtualKeyShow(int handle) {
    if (g_keys && handle >= 1 && handle <= kVirtualKeyCount) g_keys[handle - 1].flags |= kVirtualKeyShown;
}

// Removes the shown bit alone, so an active key that is hidden still reacts to touches.
void IO_VirtualKeyHide(int handle) {
    if (g_keys && handle >= 1 && handle <= kVirtualKeyCount)
        g_keys[handle - 1].flags = int16_t(g_keys[handle - 1].flags & ~kVirtualKeyShown);
}

// Fills free slots beside whatever the table already holds and does not clear it first. Allocation
// has to come before this call, because without a table every button is skipped.
void IO_LoadVirtualKeys(const IniReader& ini) {
    int count = ini.ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    g_textureName = ini.ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", "");
    for (int i = 0; i < count; ++i) {
        int slot = IO_VirtualKeyAlloc();
        if (slot < 0) continue;  // a full table drops the rest quietly
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        VirtualKey& k = g_keys[slot];
        k.x1 = ini.ReadInt(section, "X", 0);
        k.y1 = ini.ReadInt(section, "Y", 0);
        k.w = ini.ReadInt(section, "W", 0);
        k.h = ini.ReadInt(section, "H", 0);
        k.u = ini.ReadInt(section, "U", 0);
        k.v = ini.ReadInt(section, "V", 0);
        k.x2 = k.x1 + k.w;
        k.y2 = k.y1 + k.h;
        k.key = KeyFromText(ini.ReadString(section, "KEY", ""));
        std::string button = ini.ReadString(section, "BUTTON", "");
        // The button takes effect only when the key above came out as 0, since the update tests
        // the key first.
        k.button = StartsWith(button, "MB_") ? ConstantLow8(button) : 0;
        // Marks the slot as taken, so that the next pass of the loop gets another one.
        k.flags = kVirtualKeyActive;
    }
}

const std::string& IO_VirtualKeyTextureName() { return g_textureName; }

void IO_UpdateVirtualKeys() {
    if (!g_keys) return;
    float m[16];
    InputServices_WindowToGui(m);
    uint32_t hits = 0;
    for (TouchPoint& touch : g_TouchCurrent) {
        if (!touch.active) continue;
        float fx = float(touch.x), fy = float(touch.y);
        // The matrix is read column by column, with the translation in m[12] and m[13]. With the
        // identity matrix the GUI point equals the touch point.
        int gx = int(m[0] * fx + m[4] * fy + m[12]);
        int gy = int(m[1] * fx + m[5] * fy + m[13]);
        // The hit mask has 32 bits: only the first 32 slots can be hit.
        for (int i = 0; i < 32; ++i) {
            // The far edges are exclusive: x1 = 10 and w = 50 catch 10 to 59. The loop does not
            // stop at a match, so one touch can hit several overlapping keys.
            const VirtualKey& k = g_keys[i];
            if ((k.flags & kVirtualKeyActive) && k.x1 <= gx && gx < k.x2 && k.y1 <= gy && gy < k.y2) hits |= 1u << i;
        }
        // The touch is used up here. g_TouchCurrent must be filled again before the next update,
        // or a key that is still held reads as released.
        touch.active = false;
    }
    // With a previous mask of 01 and a current one of 11 the difference is 10: slot 0 is held and
    // slot 1 is newly pressed.
    uint32_t changed = hits ^ g_previousHits;
    for (int i = 0; i < 32; ++i) {
        const VirtualKey& k = g_keys[i];
        if (!(k.flags & kVirtualKeyActive)) continue;
        bool hit = (hits >> i) & 1, change = (changed >> i) & 1;
        // The range checks also protect the array indexes, as scripts can pass any number as the
        // key. Buttons count from 1 and their array index from 0.
        if (k.key > 0 && k.key < kIOKeyCount) {
            SetEdge(&g_Input.keyPressed[k.key], &g_Input.keyDown[k.key], &g_Input.keyReleased[k.key], hit, change);
        } else if (k.key == 0 && k.button >= 1 && k.button <= kIOButtonCount) {
            int b = k.button - 1;
            SetEdge(&g_Input.buttonPressed[0][b], &g_Input.buttonDown[0][b], &g_Input.buttonReleased[0][b], hit,
                    change);
        }
    }
    g_previousHits = hits;
}

std::vector<VirtualKeyVertex> IO_VirtualKeyTriangles(int guiWidth, int guiHeight, int windowWidth, int windowHeight,
                                                     int xOffset, int yOffset) {
    std::vector<VirtualKeyVertex> out;
    if (!g_keys || guiWidth <= 0 || guiHeight <= 0) return out;
    // The surface is taken to have equal margins on opposite sides, hence twice the offset. With a
    // 300 wide window, offset 50 and GUI width 100, x = 10 lands at 10 / 100 * 200 + 50 = 70.
    float sx = float(windowWidth - 2 * xOffset), sy = float(windowHeight - 2 * yOffset);
    for (int i = 0; i < kVirtualKeyCount; ++i) {
        const VirtualKey& k = g_keys[i];
        if (!(k.flags & kVirtualKeyShown)) continue;
        float X1 = float(k.x1) / float(guiWidth) * sx + float(xOffset);
        float X2 = float(k.x2) / float(guiWidth) * sx + float(xOffset);
        float Y1 = float(k.y1) / float(guiHeight) * sy + float(yOffset);
        float Y2 = float(k.y2) / float(guiHeight) * sy + float(yOffset);
        // Two triangles that share the diagonal from the top left to the bottom right corner.
        const float corners[6][2] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X2, Y2}, {X1, Y2}, {X1, Y1}};
        for (const auto& c : corners) out.push_back({c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f});
    }
    return out;
}

void IO_DrawVirtualKeys() {
    if (!g_keys || !g_VirtualKeyDrawHook) return;
    int windowWidth = Window_GetClientWidth(), windowHeight = Window_GetClientHeight();
    int guiWidth = 0, guiHeight = 0;
    if (g_VirtualKeyGuiSizeHook) g_VirtualKeyGuiSizeHook(&guiWidth, &guiHeight);
    // The hook may be unset or leave a size at 0; each axis then falls back to the window's own
    // size.
    if (guiWidth <= 0) guiWidth = windowWidth;
    if (guiHeight <= 0) guiHeight = windowHeight;
    int left, top, right, bottom;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    std::vector<VirtualKeyVertex> v = IO_VirtualKeyTriangles(guiWidth, guiHeight, windowWidth, windowHeight, left, top);
    if (!v.empty()) g_VirtualKeyDrawHook(v.data(), int(v.size()));
}

// Writes every slot, free ones included, so the piece has a fixed length. Without a table it
// writes empty records that carry their own index.
void IO_WriteVirtualKeys(SaveWriter& out) {
    out.WriteInt32(kVirtualKeySaveVersion);
    out.WriteInt32(kVirtualKeyCount);
    for (int i = 0; i < kVirtualKeyCount; ++i) {
        VirtualKey k = g_keys ? g_keys[i] : VirtualKey{0, int16_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        out.WriteInt16(k.flags);
        out.WriteInt16(k.slot);
        // The field order, with x2 and y2 before w and h, must stay the same as in
        // IO_ReadVirtualKeys.
        for (int32_t v : {k.x1, k.y1, k.x2, k.y2, k.w, k.h, k.u, k.v, k.key, k.button}) out.WriteInt32(v);
    }
}

// A count outside 0..128 or a piece cut short is damaged: the read fails and the table stays.
bool IO_ReadVirtualKeys(SaveReader& in) {
    int32_t version = 0, count = 0;
    if (!in.ReadInt32(&version) || version != kVirtualKeySaveVersion) return false;
    if (!in.ReadInt32(&count) || count < 0 || count > kVirtualKeyCount) return false;
    // Records are read into a separate table that replaces g_keys only after the last one
    // succeeds, which is why a failure halfway changes nothing.
    std::unique_ptr<VirtualKey[]> table(new VirtualKey[kVirtualKeyCount]);
    // Slots past the stored count stay free but still need their own index.
    for (int i = 0; i < kVirtualKeyCount; ++i) table[i] = VirtualKey{0, int16_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        VirtualKey& k = table[i];
        int16_t slot;
        if (!in.ReadInt16(&k.flags) || !in.ReadInt16(&slot)) return false;
        for (int32_t* f : {&k.x1, &k.y1, &k.x2, &k.y2, &k.w, &k.h, &k.u, &k.v, &k.key, &k.button})
            if (!in.ReadInt32(f)) return false;
        // The stored slot number is read to keep the stream in step, then replaced by the record's
        // position.
        k.slot = int16_t(i);
    }
    g_keys = std::move(table);
    return true;
}
