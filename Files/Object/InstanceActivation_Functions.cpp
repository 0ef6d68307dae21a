// The activation built-ins. None of them sets a result.

#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/InstanceActivation.h"

namespace {

// The numbers of an array argument's first row; anything else (or a missing argument) gives none.
std::vector<double> FirstRow(int argc, ScriptValue* args, int i) {
    // Each element of row 0 is converted with ScriptValue_ToReal, in order; further rows are
    // ignored. An empty result means that no instance is named, so the region test alone decides.
    std::vector<double> numbers;
    // The index is checked against argc before args[i] is touched, and the array pointer before
    // its row count.
    if (i >= argc || !args[i].IsArray() || !args[i].arr || args[i].arr->rowCount < 1) return numbers;
    const ArrayRow& row = args[i].arr->rows[0];
    for (int32_t k = 0; k < row.length; ++k) numbers.push_back(ScriptValue_ToReal(row.items[k]));
    return numbers;
}

// The argc test comes first, so a missing argument reads as false without being fetched.
bool OptionalBool(int argc, ScriptValue* args, int i) { return i < argc && VLGetBool(args, i); }

void F_DeactivateAll(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    Instance_DeactivateAll(self, VLGetBool(args, 0));
}

void F_DeactivateObject(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Instance_DeactivateObject(self, other, VLGetInt32(args, 0));
}

void F_DeactivateRegion(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Instance_DeactivateRegion(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                              VLGetBool(args, 4), OptionalBool(argc, args, 5));
}

// Arguments 0 to 4 are the region and the inside flag, 5 is notMe, 6 the keep array and 7 the
// remove array. The last three may be left out: a call with six arguments gets two empty lists and
// behaves like the plain region call.
void F_DeactivateRegionSpecial(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Instance_DeactivateRegionSpecial(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                     VLGetFloat(args, 3), VLGetBool(args, 4), OptionalBool(argc, args, 5),
                                     FirstRow(argc, args, 6), FirstRow(argc, args, 7));
}

void F_ActivateAll(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Instance_ActivateAll(); }

// Both self and other are handed on because the target may be one of the special values that stand
// for them.
void F_ActivateObject(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Instance_ActivateObject(self, other, VLGetInt32(args, 0));
}

// Arguments 2 and 3 are a width and a height; the callee adds them to left and top to get the far
// edges.
void F_ActivateRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Instance_ActivateRegion(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                            VLGetBool(args, 4));
}

}  // namespace

constexpr BuiltinRow kInstanceActivationBuiltins[] = {
    {"instance_deactivate_all", F_DeactivateAll, 1},
    {"instance_deactivate_object", F_DeactivateObject, 1},
    {"instance_deactivate_region", F_DeactivateRegion, 6},
    {"instance_activate_all", F_ActivateAll, 0},
    {"instance_activate_object", F_ActivateObject, 1},
    {"instance_activate_region", F_ActivateRegion, 5},
    {"instance_deactivate_region_special", F_DeactivateRegionSpecial, 5},
};
const BuiltinTable InstanceActivation_Builtins = kInstanceActivationBuiltins;
