/*
 * Defines the record through which the area offers its name, reset function and constant rows.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/Code_Module.h"

const AreaModule Code_Module = {"Code", {}, nullptr, Code_Reset, {}, &Code_Constants};
