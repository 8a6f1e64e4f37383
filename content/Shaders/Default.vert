#version 330 core
// One sprite: the unit quad placed by M, its texture rectangle given by UV_transform.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 vertexColour;

uniform mat4 P;
uniform mat4 M;
uniform vec4 UV_transform;

out vec2 uv;
out vec4 colour;

void main() {
    gl_Position = P * M * vec4(position, 1.0);
    uv = UV_transform.xy + texCoord * UV_transform.zw;
    colour = vertexColour;
}
