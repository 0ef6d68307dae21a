#pragma once
// The vertex_format_ built-ins.

void VertexFormat_RegisterFunctions();
