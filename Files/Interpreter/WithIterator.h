#pragma once
// The with statement of compiled code: begin collects the instances a target denotes into an
// array, so that instances created, destroyed or deactivated by the body do not disturb the walk;
// next hands them out as self from the last collected to the first; end restores self and other.

#include <cstdint>

class CInstance;

struct WithIterator {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** instances;  // a null first entry, then the collected instances but the last
    CInstance** cursor;     // one past the next entry to hand out
};

// The number of instances the body runs for: 0 when the target denotes no live instance, -1 for
// the targets -4, -5 and -7. Self is the first instance to visit, other the saved self.
int32_t WithIterator_Begin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
bool WithIterator_Next(WithIterator* iterator, CInstance** self);
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other);
int32_t WithIterator_BeginObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex);

// Runs a with block for compiled code: begin, the body while there are instances, end on every way
// out. body is called with the instance that is self for the pass.
template <typename Body>
void WithIterator_Run(CInstance*& self, CInstance*& other, int32_t target, Body body) {
    struct Ender {
        WithIterator it{};
        CInstance*& self;
        CInstance*& other;
        ~Ender() { WithIterator_End(&it, &self, &other); }
    } ender{{}, self, other};
    if (WithIterator_Begin(&ender.it, &self, &other, target) > 0) {
        do {
            body();
        } while (WithIterator_Next(&ender.it, &self));
    }
}
