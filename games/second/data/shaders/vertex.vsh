#version 330 core
in vec3 in_Position;
in vec4 in_Color;
in vec2 in_TexCoord;
uniform mat4 zd_Matrices[5];
out vec2 v_vTexcoord;
out vec4 v_vColour;
void main() {
    gl_Position = zd_Matrices[4] * vec4(in_Position, 1.0);
    v_vColour = in_Color;
    v_vTexcoord = in_TexCoord;
}
