#pragma once
// The running process as the operating system sees it: its id, its program file, ending it at once,
// and the handler for faults (bad memory access, bad arithmetic, bad instruction, an abort from the
// C library or a failed assertion).

#include <cstddef>
#include <string>

int HostOs_ProcessId();
// Bytes of the process's heap in use (blocks handed out and not freed), the large blocks
// (LargeMemory.h) included.
size_t HostMemory_InUse();
// Hands the heap's free pages back to the system: the allocator keeps freed blocks for reuse, so
// after a large block is freed the process's resident memory would not fall.
void HostMemory_GiveBack();
// The absolute path of the running program (empty when the system does not say).
std::string HostOs_ExecutablePath();
// Ends the process at once with the exit code: no exit handlers, no flushing of C streams. Safe
// inside a fault handler.
[[noreturn]] void HostOs_ExitNow(int code);

// Writes straight to the standard output, bypassing the C streams and the heap. Safe inside a
// fault handler.
void HostOs_WriteOutputNow(const char* text, size_t length);

// Calls handler(number, address) on a fault, on a stack of its own so that a stack overflow
// is caught too; address is the faulting memory address (or instruction) the system reports, null for an abort. The
// handler runs once: a fault inside it ends the process the default way.
using HostFaultHandler = void (*)(int faultNumber, void* faultAddress);
void HostOs_InstallFaultHandler(HostFaultHandler handler);

// From now on a write to a pipe or connection whose other end has closed fails with an error the
// caller sees, instead of ending the process at once (test programs, whose peers come and go).
void HostOs_IgnoreBrokenPipe();
