#version 330 core
// The battle map through blurred eyes: each pixel is the mean of a 5 x 5 block.
in vec2 uv;
in vec4 colour;

uniform sampler2D image;
uniform vec4 Tint;
uniform vec2 FrameBufferSize;

out vec4 fragColour;

void main() {
    vec2 step = 1.5 / FrameBufferSize;
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) sum += texture(image, uv + vec2(x, y) * step);
    fragColour = (sum / 25.0) * colour * Tint;
}
