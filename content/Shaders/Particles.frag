#version 330 core
in vec2 uv;
in vec4 colour;

uniform sampler2D image;

out vec4 fragColour;

void main() {
    fragColour = texture(image, uv) * colour;
}
