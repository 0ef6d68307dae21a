#pragma once
// Where instances and the sprite table meet: what an instance's life asks of sprites (frame counts,
// skeleton sprites and their per-instance state) and what sprites ask of instances (their frame,
// boxes to redo when a sprite changes). The sprite module installs these at start-up; a program
// that runs instances with sprites without the start-up (a test world, a benchmark) installs them
// itself.

void Sprite_InstallInstanceHooks();

class CInstance;

// The image index of an instance (the self of a built-in); 0 without one.
double Sprite_ImageIndexOf(CInstance* instance);
