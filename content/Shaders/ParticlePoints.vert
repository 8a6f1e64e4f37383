#version 330 core
// Many copies of one square, unturned sprite as points: each brings its centre and
// side in pixels (x, y, side) and its colour.
layout(location = 0) in vec3 position;
layout(location = 2) in vec4 vertexColour;

uniform mat4 P;

out vec4 colour;

void main() {
    gl_Position = P * vec4(position.xy, 0.0, 1.0);
    gl_PointSize = position.z;
    colour = vertexColour;
}
