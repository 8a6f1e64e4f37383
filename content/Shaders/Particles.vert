#version 330 core
// Many copies of one sprite: each instance brings its model matrix and colour.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 vertexColour;
layout(location = 3) in mat4 model;
layout(location = 10) in vec4 instanceColour;

uniform mat4 P;
uniform vec4 UV_transform;

out vec2 uv;
out vec4 colour;

void main() {
    gl_Position = P * model * vec4(position, 1.0);
    uv = UV_transform.xy + texCoord * UV_transform.zw;
    colour = vertexColour * instanceColour;
}
