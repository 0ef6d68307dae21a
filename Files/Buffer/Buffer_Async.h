#pragma once
// Asynchronous buffer saves and loads: requests on the asynchronous queue whose step runs on the
// main thread in the frame's asynchronous phase and whose completion fires the save/load event
// (other event 72) with a map of "id", "status" and "error". Files of a group live in a folder of
// the group's name in the save area; a request made outside a group uses the group "default".
//
// A save copies its bytes when it is asked for, so changing the buffer afterwards does not change
// the file. A load holds its buffer (its use count) until the completion, so the buffer cannot be
// deleted while the load is in flight.

#include <cstdint>
#include <string>

// Stored for the script's benefit; only "temprloc" acts on this platform (in the built-in).
struct BufferAsyncOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t padIndex = 0;
    int32_t slotSize = 0;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};
BufferAsyncOptions& BufferAsync_Options();

// Fatal for a second group or a name holding a blank, tab, CR, LF, backslash or slash.
void BufferAsync_GroupBegin(const char* name);
// The request id of the group's load or save request; fatal (-1) without a group or content.
int32_t BufferAsync_GroupEnd();
// One save or load; inside a group -1 (the group's end makes the request), else the request id.
// A save's range is cut to the buffer: the offset clamped into it, the size to its end (a negative
// size means the rest).
int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
// True while a group is open.
bool BufferAsync_InGroup();

// Closes the group and drops what it collected, releasing the buffers its loads held.
void BufferAsync_Reset();
