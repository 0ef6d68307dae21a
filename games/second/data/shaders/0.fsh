#version 330 core
// Shifts the red and blue channels apart by u_Distance texels.
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
uniform float u_Distance;
out vec4 fragColour;
void main() {
    vec2 texel = u_Distance / vec2(textureSize(zd_BaseTexture, 0));
    vec4 base = texture(zd_BaseTexture, v_vTexcoord);
    float r = texture(zd_BaseTexture, v_vTexcoord + vec2(texel.x, 0.0)).r;
    float b = texture(zd_BaseTexture, v_vTexcoord - vec2(texel.x, 0.0)).b;
    fragColour = v_vColour * vec4(r, base.g, b, base.a);
}
