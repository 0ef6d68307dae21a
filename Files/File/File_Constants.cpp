// The File area's named constants: file attributes.
#include "Files/Base/AreaModule.h"
#include "Files/File/File_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"fa_readonly", 1}, {"fa_hidden", 2},     {"fa_sysfile", 4},
    {"fa_volumeid", 8}, {"fa_directory", 16}, {"fa_archive", 32},
};

}  // namespace

extern const ConstantTable File_Constants = kRows;
