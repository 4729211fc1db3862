#version 330 core
// Coloured lines: a position placed by world, view and projection, its colour.
layout(std140) uniform VSConstants0 {
    mat4 World;
    mat4 View;
    mat4 Projection;
};

in vec3 POSITION;
in vec4 COLOR;

out vec4 v_color;

void main() {
    gl_Position = vec4(POSITION, 1.0) * World * View * Projection;
    v_color = COLOR;
}
