#pragma once
// The camera_ and view_ script built-ins over the camera manager and the current room's views.

// Registers the 47 camera and view built-ins; called once during pre-start initialisation, before
// the built-in groups, so they are always present.
void Camera_RegisterFunctions();
