#pragma once
// Input recording and playback: a headerless file of fixed-size frame records, one per frame
// update, holding the keyboard and mouse state that the frame's scripts saw.

#include <cstddef>
#include <cstdint>

constexpr size_t kIORecordSize = 5086;

struct InputState;

// The file named by -record or -playback (the command line sets it with the matching flag of
// g_Input). IO_Init opens it; IO_End closes it.
void IO_SetRecordFileName(const char* utf8Path);
const char* IO_RecordFileName();

bool IO_RecordOpen();  // opens for the flag that is set; playback wins over recording
void IO_RecordClose();
bool IO_RecordIsOpen();
void IO_RecordWriteFrame();
// Reads the next record into the state. Returns false when nothing was read (no file, the end,
// or a damaged record, which also stops playback).
bool IO_PlaybackReadFrame();

// The record layout, exposed for checks: one frame of the state to bytes and back.
void IO_RecordEncode(const InputState& state, uint8_t out[kIORecordSize]);
// False (state unchanged) when the bytes cannot be a frame record; why is set to the reason.
bool IO_RecordDecode(const uint8_t in[kIORecordSize], InputState& state, const char** why);
