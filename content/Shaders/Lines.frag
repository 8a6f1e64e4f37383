#version 330 core
uniform vec4 Tint;

out vec4 fragColour;

void main() {
    fragColour = Tint;
}
