/*
 * Ties the buffer table to program start-up and reset through one module record holding its hooks
 * and constants.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

void Install(const StartOptions&) { Buffer_InstallServices(); }

}  // namespace

const AreaModule Buffer_Module = {"Buffer", {}, Install, Buffer_Reset, {}, &Buffer_Constants};
