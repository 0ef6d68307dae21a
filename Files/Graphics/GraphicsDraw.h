#pragma once
// The drawing's own services.

// Points the compiled-code entry points, the texture table and the front end at the surfaces and the
// path drawing (the sprite area installs its own: Sprite_InstallDrawServices). Start-up calls it;
// safe to call more than once.
void GraphicsDraw_InstallServices();
