#pragma once
// The vertex batch. Everything that changes what queued vertices depend on (targets, textures,
// viewport, clears, read-backs) flushes it first.

// Submits the running batch, then sends the GPU state manager's pending changes to the back end.
void VertexBuilder_Flush();
