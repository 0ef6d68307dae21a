#pragma once
// What an instance's life asks of the sprite table: frame counts, skeleton sprites and their
// per-instance state. The sprite module installs these at start-up; a program that runs instances
// with sprites without the start-up (a test world, a benchmark) installs them itself.

void Sprite_InstallInstanceHooks();
