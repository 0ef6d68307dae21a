#version 330 core
// A warm tint that grows toward pos (the player's place as a fraction of the room).
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
uniform vec2 pos;
out vec4 fragColour;
void main() {
    vec4 base = texture(zd_BaseTexture, v_vTexcoord);
    float near = 1.0 - clamp(distance(v_vTexcoord, pos) * 2.0, 0.0, 1.0);
    fragColour = v_vColour * vec4(base.rgb * (1.0 + 0.2 * near), base.a);
}
