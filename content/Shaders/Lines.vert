#version 330 core
// Line points in pixels. P maps a point a quarter pixel into its pixel; the other
// quarter puts it on the pixel's centre, so lines cover whole pixels predictably.
layout(location = 0) in vec2 point;

uniform mat4 P;

void main() {
    gl_Position = P * vec4(point + vec2(0.25), 0.0, 1.0);
}
