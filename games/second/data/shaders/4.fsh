#version 330 core
// One light into the world light map: colour x intensity x fall-off (the LUT sampled at the
// distance relative to the range) x attenuation x the kind's shape, where the shadow map (the base
// texture) is not opaque.
in vec2 v_vTexcoord;
in vec4 v_vColour;
uniform sampler2D zd_BaseTexture;
uniform sampler2D u_LutIntensity;
uniform vec2 u_TexelSize;
uniform vec2 u_LightPosition;
uniform vec4 u_LightColor;
uniform float u_LightRange;
uniform float u_LightIntensity;
uniform float u_LightAngle;
uniform float u_LightDirection;
uniform float u_LightWidth;
uniform int u_LightType;
uniform vec2 u_LineEmitterPoint1;
uniform vec2 u_LineEmitterPoint2;
uniform int u_AttenuationEnabled;
uniform float u_AttenuationAlpha;
uniform float u_AttenuationBeta;
out vec4 fragColour;
float SegmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return distance(p, a + t * ab);
}
void main() {
    vec2 pixel = v_vTexcoord / max(u_TexelSize, vec2(1e-6));
    vec2 light = u_LightPosition / max(u_TexelSize, vec2(1e-6));
    float d = distance(pixel, light);
    float shape = 1.0;
    if (u_LightType == 1) {
        vec2 to = pixel - light;
        float angle = degrees(atan(-to.y, to.x));
        float off = abs(mod(angle - u_LightDirection + 540.0, 360.0) - 180.0);
        shape = off <= u_LightAngle * 0.5 ? 1.0 : 0.0;
    } else if (u_LightType == 2 || u_LightType == 4) {
        d = SegmentDistance(pixel, u_LineEmitterPoint1 / max(u_TexelSize, vec2(1e-6)),
                            u_LineEmitterPoint2 / max(u_TexelSize, vec2(1e-6)));
        shape = u_LightWidth > 0.0 ? 1.0 : 0.0;
    } else if (u_LightType == 3) {
        d = 0.0;
    }
    float falloff = texture(u_LutIntensity, vec2(clamp(d / max(u_LightRange, 1.0), 0.0, 1.0), 0.5)).r;
    float attenuation = 1.0;
    // The coefficients apply to the distance in ranges, so that they mean the same for every light.
    float dn = d / max(u_LightRange, 1.0);
    if (u_AttenuationEnabled != 0) attenuation = 1.0 / (1.0 + u_AttenuationAlpha * dn + u_AttenuationBeta * dn * dn);
    float shadow = texture(zd_BaseTexture, v_vTexcoord).a;
    fragColour = vec4(u_LightColor.rgb * u_LightIntensity * falloff * attenuation * shape * (1.0 - shadow), 1.0);
}
