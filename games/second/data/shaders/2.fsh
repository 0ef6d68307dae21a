#version 330 core
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D gm_BaseTexture;
out vec4 fragColour;
void main() { fragColour = v_vColour * texture(gm_BaseTexture, v_vTexcoord); }
