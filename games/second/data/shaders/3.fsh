#version 330 core
// base + intensity x blur(base, blurSize): blurSize is a step in texture units, or in texels when
// negative.
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
uniform float intensity;
uniform float blurSize;
out vec4 fragColour;
void main() {
    vec2 step = blurSize < 0.0 ? -blurSize / vec2(textureSize(zd_BaseTexture, 0)) : vec2(blurSize);
    vec4 base = texture(zd_BaseTexture, v_vTexcoord);
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) sum += texture(zd_BaseTexture, v_vTexcoord + step * vec2(i, j));
    }
    fragColour = v_vColour * vec4(base.rgb + intensity * (sum.rgb / 25.0), base.a);
}
