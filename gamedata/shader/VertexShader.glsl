#version 330 core
// Sprites, text, particles, damage digits and animation parts: a position
// placed by world, view and projection (row vectors), colour and texture
// coordinate passed on.
layout(std140) uniform VSConstants0 {
    mat4 World;
    mat4 View;
    mat4 Projection;
};

in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD;

out vec4 v_color;
out vec2 v_texcoord;

void main() {
    gl_Position = vec4(POSITION, 1.0) * World * View * Projection;
    v_color = COLOR;
    v_texcoord = TEXCOORD;
}
