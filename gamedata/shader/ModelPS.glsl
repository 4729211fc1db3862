#version 330 core
// Lambert shading with an ambient term and a soft highlight. The material's
// first colour is diffuse, the second ambient, the third the highlight, the
// scalar the opacity. The light vector points from the surface towards the
// light, in view space: the game's (100, 200, 100) lights what faces up.
layout(std140) uniform PSConstants0 {
    vec4 Diffuse;
    vec4 Ambient;
    vec4 Specular;
    vec4 Scalars;
};

layout(std140) uniform PSConstants1 {
    vec4 LightVector;
};

in vec3 v_view_position;
in vec3 v_view_normal;
in vec2 v_texcoord;

out vec4 o_color;

void main() {
    vec3 normal = length(v_view_normal) > 0.0 ? normalize(v_view_normal) : vec3(0.0, 0.0, 1.0);
    float light = 1.0;
    float highlight = 0.0;
    if (length(LightVector.xyz) > 0.0) {
        vec3 to_light = normalize(LightVector.xyz);
        light = max(dot(normal, to_light), 0.0);
        vec3 to_eye = length(v_view_position) > 0.0 ? normalize(-v_view_position) : vec3(0.0, 0.0, 1.0);
        highlight = light > 0.0 ? pow(max(dot(normal, normalize(to_light + to_eye)), 0.0), 16.0) : 0.0;
    }
    vec3 color = Diffuse.rgb * light + Ambient.rgb + Specular.rgb * highlight;
    o_color = vec4(clamp(color, 0.0, 1.0), Scalars.x);
}
