#version 330 core
// Batched sprites of one texture: each instance brings its model matrix, colour
// (the tint) and texture rectangle.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 vertexColour;
layout(location = 3) in mat4 model;
layout(location = 10) in vec4 instanceColour;
layout(location = 11) in vec4 instanceUv;

uniform mat4 P;

out vec2 uv;
out vec4 colour;

void main() {
    gl_Position = P * model * vec4(position, 1.0);
    uv = instanceUv.xy + texCoord * instanceUv.zw;
    colour = vertexColour * instanceColour;
}
