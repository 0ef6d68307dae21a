#pragma once
// The start-up splash: the runner's own splash image, or "splash.png" beside the game data file,
// drawn as one textured quad over the window and letterboxed to the image's aspect ratio.

// Draws the splash into the current frame; the image is loaded at the first pass. Pass -1 frees the
// image's texture (the runner's own image stays in its table).
void Splash_Draw(int pass);
