#version 330 core
// Static models: the position placed by world, view and projection; the
// view-space position and the normal turned into view space by the normal
// matrix, for the lighting.
layout(std140) uniform VSConstants0 {
    mat4 World;
    mat4 View;
    mat4 Projection;
    mat4 NormalMatrix;
};

in vec3 POSITION;
in vec2 TEXCOORD;
in vec3 NORMAL;

out vec3 v_view_position;
out vec3 v_view_normal;
out vec2 v_texcoord;

void main() {
    vec4 view_position = vec4(POSITION, 1.0) * World * View;
    gl_Position = view_position * Projection;
    v_view_position = view_position.xyz;
    v_view_normal = (vec4(NORMAL, 0.0) * NormalMatrix).xyz;
    v_texcoord = TEXCOORD;
}
