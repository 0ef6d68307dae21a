#pragma once
// The search for a thrown exception's handler through the interpreter's frames.

// Walks the running executions, newest first, ending the nested calls of each that hold no try
// record, until a call with a catch or finally block: sets the unwinding (g_VMUnwind) toward it
// and returns true. False when no execution has one (the unwinding then runs to the outermost).
bool VM_FindExceptionHandler();
