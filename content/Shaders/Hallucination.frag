#version 330 core
// The battle map as a hallucinating fighter sees it: the picture sways in slow
// waves that grow with the distance from the fighter, and its colours drift.
in vec2 uv;
in vec4 colour;

uniform sampler2D image;
uniform vec4 Tint;
uniform vec2 FrameBufferSize;
uniform vec4 Params;  // time in seconds, the fighter's centre in map pixels

out vec4 fragColour;

void main() {
    vec2 pixel = uv * FrameBufferSize;
    float t = Params.x;
    float reach = clamp(length(pixel - Params.yz) / 400.0, 0.0, 1.0);
    vec2 sway = vec2(sin(pixel.y * 0.045 + t * 1.7), cos(pixel.x * 0.038 + t * 1.3)) * (2.0 + 6.0 * reach);
    vec4 c = texture(image, (pixel + sway) / FrameBufferSize);
    vec3 drift = vec3(sin(t * 0.7), sin(t * 0.9 + 2.0), sin(t * 1.1 + 4.0)) * 0.12 * reach;
    fragColour = vec4(clamp(c.rgb + drift, 0.0, 1.0), c.a) * colour * Tint;
}
