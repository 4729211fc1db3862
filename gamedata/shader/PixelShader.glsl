#version 330 core
// The texel tinted by the vertex colour, which carries the whole tint and
// opacity. Fragments that are all but transparent are dropped, so they never
// write depth over what lies behind them.
uniform sampler2D Texture0;

in vec4 v_color;
in vec2 v_texcoord;

out vec4 o_color;

void main() {
    vec4 color = texture(Texture0, v_texcoord) * v_color;
    if (color.a < 1.0 / 255.0) discard;
    o_color = color;
}
