/*
 * Hands the drawing's service set-up to the surface code's installer.
 */
#include "Files/Graphics/GraphicsDraw.h"

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/Surface.h"

void GraphicsDraw_InstallServices() { Surface_InstallServices(); }
