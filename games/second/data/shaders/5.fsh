#version 330 core
// The composed light map over the scene, drawn subtracting: darkness = u_AmbientShadow x (1 - light).
// The subtracting blend scales the scene's alpha by (1 - this alpha) as it scales the colour: alpha
// 0 leaves the frame opaque for the passes that draw it on screen.
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
uniform float u_AmbientShadow;
uniform vec2 u_TexelSize;
out vec4 fragColour;
void main() {
    // A little softening across the neighbouring texels.
    vec4 light = 0.5 * texture(zd_BaseTexture, v_vTexcoord) +
                 0.125 * (texture(zd_BaseTexture, v_vTexcoord + vec2(u_TexelSize.x, 0.0)) +
                          texture(zd_BaseTexture, v_vTexcoord - vec2(u_TexelSize.x, 0.0)) +
                          texture(zd_BaseTexture, v_vTexcoord + vec2(0.0, u_TexelSize.y)) +
                          texture(zd_BaseTexture, v_vTexcoord - vec2(0.0, u_TexelSize.y)));
    float lit = clamp(max(light.r, max(light.g, light.b)), 0.0, 1.0);
    fragColour = vec4(vec3(u_AmbientShadow * (1.0 - lit)), 0.0);
}
