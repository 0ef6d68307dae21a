#version 330 core
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
out vec4 fragColour;
void main() { fragColour = v_vColour * texture(zd_BaseTexture, v_vTexcoord); }
