#pragma once
// Joins bounding boxes and the collision tree to the instances.

// Points the instance hooks (an instance leaving, an instance moved, a box out of date) at the
// collision tree and the boxes. The collision module calls it at
// start-up, before any instance exists; a program that runs instances with boxes without the
// start-up (a test world, a benchmark) calls it itself.
void Collision_InstallServices();
