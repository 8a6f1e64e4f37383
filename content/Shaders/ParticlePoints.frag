#version 330 core
in vec4 colour;

uniform sampler2D image;
uniform vec4 UV_transform;

out vec4 fragColour;

void main() {
    fragColour = texture(image, UV_transform.xy + gl_PointCoord * UV_transform.zw) * colour;
}
