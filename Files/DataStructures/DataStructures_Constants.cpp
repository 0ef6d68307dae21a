// The DataStructures area's named constants: data structure kinds.
#include "Files/Base/AreaModule.h"
#include "Files/DataStructures/DataStructures_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"ds_type_map", 1},   {"ds_type_list", 2}, {"ds_type_stack", 3},
    {"ds_type_queue", 4}, {"ds_type_grid", 5}, {"ds_type_priority", 6},
};

}  // namespace

extern const ConstantTable DataStructures_Constants = kRows;
