// The ds_stack_, ds_queue_ and ds_priority_ built-ins: three families of the same shape over the
// containers of DsSequences. They run on the main thread and take no lock; a bad index is reported
// and leaves the result undefined.
#include "Files/DataStructures/DsSequences.h"

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

namespace {

// The shapes all three families share, for a container type T living in table.
template <typename T, DsTable<T>& table>
struct Family {
    static T* Find(ScriptValue* args) { return Ds_FindOrReport(table, VLGetInt32(args, 0)); }

    static DS_BUILTIN(Destroy) {
        const int32_t index = VLGetInt32(args, 0);
        if (!table.Find(index)) {
            Ds_ReportMissing();  // unlike lists and maps, an emptied slot is a bad index too
            return;
        }
        delete table.Detach(index);
    }
    static DS_BUILTIN(Clear) {
        if (T* s = Find(args)) s->Clear();
    }
    // The source index is read only once the destination was found.
    static DS_BUILTIN(Copy) {
        T* destination = Find(args);
        if (!destination) return;
        if (T* source = Ds_FindOrReport(table, VLGetInt32(args, 1))) destination->Assign(source);
    }
    static DS_BUILTIN(Size) {
        if (T* s = Find(args)) Result_SetReal(result, s->Size());
    }
    static DS_BUILTIN(Empty) {
        if (T* s = Find(args)) Result_SetReal(result, s->Empty() ? 1.0 : 0.0);
    }
    static DS_BUILTIN(Write) {
        if (T* s = Find(args)) {
            char* text = nullptr;
            s->WriteToString(&text);
            Ds_ResultText(result, text);
        }
    }
    // The read shape: the text replaces the contents; the read's success is not reported.
    static DS_BUILTIN(Read) {
        const int32_t index = VLGetInt32(args, 0);
        const char* text = VLGetString(args, 1);
        const bool legacy = Ds_ReadLegacyFlag(argc, args);
        if (T* s = Ds_FindOrReport(table, index)) s->ReadFromString(text, legacy);
    }
};

using Stacks = Family<CDS_Stack, g_DsStacks>;
using Queues = Family<CDS_Queue, g_DsQueues>;
using Priorities = Family<CDS_Priority, g_DsPriorities>;

// ---- stacks -----------------------------------------------------------------------------------

DS_BUILTIN(F_DsStackCreate) { Result_SetReal(result, DsStack_Create()); }

// With only the index, nothing is pushed and the missing-structure error is reported even for a
// live stack.
DS_BUILTIN(F_DsStackPush) {
    CDS_Stack* stack = argc >= 1 ? g_DsStacks.Find(VLGetInt32(args, 0)) : nullptr;
    if (!stack || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    for (int i = 1; i < argc; ++i) stack->Push(args[i]);
}

DS_BUILTIN(F_DsStackPop) {
    if (CDS_Stack* stack = Stacks::Find(args)) Ds_ResultCopy(result, stack->Pop());
}

DS_BUILTIN(F_DsStackTop) {
    if (CDS_Stack* stack = Stacks::Find(args)) Ds_ResultCopy(result, stack->Top());
}

// ---- queues -----------------------------------------------------------------------------------

DS_BUILTIN(F_DsQueueCreate) { Result_SetReal(result, DsQueue_Create()); }

// With only the index of a live queue this does nothing and reports nothing.
DS_BUILTIN(F_DsQueueEnqueue) {
    CDS_Queue* queue = argc >= 1 ? Queues::Find(args) : nullptr;
    if (!queue) {
        if (argc < 1) Ds_ReportMissing();
        return;
    }
    for (int i = 1; i < argc; ++i) queue->Enqueue(args[i]);
}

DS_BUILTIN(F_DsQueueDequeue) {
    if (CDS_Queue* queue = Queues::Find(args)) Ds_ResultCopy(result, queue->Dequeue());
}

DS_BUILTIN(F_DsQueueHead) {
    if (CDS_Queue* queue = Queues::Find(args)) Ds_ResultCopy(result, queue->Head());
}

DS_BUILTIN(F_DsQueueTail) {
    if (CDS_Queue* queue = Queues::Find(args)) Ds_ResultCopy(result, queue->Tail());
}

// ---- priority queues --------------------------------------------------------------------------

DS_BUILTIN(F_DsPriorityCreate) { Result_SetReal(result, DsPriority_Create()); }

DS_BUILTIN(F_DsPriorityAdd) {
    if (CDS_Priority* queue = Priorities::Find(args)) queue->Add(args[1], args[2]);
}

DS_BUILTIN(F_DsPriorityChangePriority) {
    if (CDS_Priority* queue = Priorities::Find(args)) queue->ChangePriority(args[1], args[2]);
}

DS_BUILTIN(F_DsPriorityFindPriority) {
    if (CDS_Priority* queue = Priorities::Find(args)) Ds_ResultCopy(result, queue->FindPriority(args[1]));
}

DS_BUILTIN(F_DsPriorityDeleteValue) {
    if (CDS_Priority* queue = Priorities::Find(args)) queue->DeleteValue(args[1]);
}

// The delete built-ins answer the real 0 for an empty queue.
DS_BUILTIN(F_DsPriorityDeleteMin) {
    if (CDS_Priority* queue = Priorities::Find(args)) {
        ScriptValue_Clear(&result);
        queue->DeleteMin(&result);
    }
}

DS_BUILTIN(F_DsPriorityDeleteMax) {
    if (CDS_Priority* queue = Priorities::Find(args)) {
        ScriptValue_Clear(&result);
        queue->DeleteMax(&result);
    }
}

DS_BUILTIN(F_DsPriorityFindMin) {
    if (CDS_Priority* queue = Priorities::Find(args)) Ds_ResultCopy(result, queue->FindMin());
}

DS_BUILTIN(F_DsPriorityFindMax) {
    if (CDS_Priority* queue = Priorities::Find(args)) Ds_ResultCopy(result, queue->FindMax());
}

// Priority queues take their legacy flag as a bool: a number above 0.5 selects it.
DS_BUILTIN(F_DsPriorityRead) {
    const int32_t index = VLGetInt32(args, 0);
    const char* text = VLGetString(args, 1);
    const bool legacy = argc == 3 && VLGetBool(args, 2);
    if (CDS_Priority* queue = Ds_FindOrReport(g_DsPriorities, index)) queue->ReadFromString(text, legacy);
}

}  // namespace

constexpr BuiltinRow kDsStackBuiltins[] = {
    {"ds_stack_create", F_DsStackCreate, 0}, {"ds_stack_destroy", Stacks::Destroy, 1},
    {"ds_stack_clear", Stacks::Clear, 1},    {"ds_stack_copy", Stacks::Copy, 2},
    {"ds_stack_size", Stacks::Size, 1},      {"ds_stack_empty", Stacks::Empty, 1},
    {"ds_stack_push", F_DsStackPush, -1},    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},       {"ds_stack_write", Stacks::Write, 1},
    {"ds_stack_read", Stacks::Read, 2},
};
const BuiltinTable DsStack_Builtins = kDsStackBuiltins;

constexpr BuiltinRow kDsQueueBuiltins[] = {
    {"ds_queue_create", F_DsQueueCreate, 0},    {"ds_queue_destroy", Queues::Destroy, 1},
    {"ds_queue_clear", Queues::Clear, 1},       {"ds_queue_copy", Queues::Copy, 2},
    {"ds_queue_size", Queues::Size, 1},         {"ds_queue_empty", Queues::Empty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1}, {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},        {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", Queues::Write, 1},       {"ds_queue_read", Queues::Read, 2},
};
const BuiltinTable DsQueue_Builtins = kDsQueueBuiltins;

constexpr BuiltinRow kDsPriorityBuiltins[] = {
    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", Priorities::Destroy, 1},
    {"ds_priority_clear", Priorities::Clear, 1},
    {"ds_priority_copy", Priorities::Copy, 2},
    {"ds_priority_size", Priorities::Size, 1},
    {"ds_priority_empty", Priorities::Empty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", Priorities::Write, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},
};
const BuiltinTable DsPriority_Builtins = kDsPriorityBuiltins;
