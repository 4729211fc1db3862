/*
 * Compiles GLSL text into stage shaders, checks input layouts against a vertex shader's declared
 * inputs, and links vertex and pixel shaders into programs. Linking waits until FindProgram first
 * sees a pair; the result is then kept in the device state, failed links included. MatchLayout
 * resolves a program's active attributes against a layout and stores the answer in that program
 * under the layout's serial. Since cached programs hold plain shader pointers, each shader's
 * destructor has to remove its programs before the shader goes away.
 */
#include "platform/gpu/GpuShader.h"

#include <cctype>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

namespace {

// As an element's byte offset, this value asks CheckInputLayout to place the element directly
// after the previous one of the same input slot.
constexpr std::uint32_t kAppendAligned = 0xFFFFFFFFu;

// Fixed attribute locations of the semantics the engine's vertices use.
struct S_SemanticLocation {
    const char* m_name;
    GLuint m_location;
};
// GL compares these names exactly, so an input called TEXCOORD1 is not covered by the TEXCOORD
// entry and gets its location from the linker or from its own layout qualifier.
const S_SemanticLocation g_semantic_locations[] = {{"POSITION", 0}, {"COLOR", 1}, {"TEXCOORD", 2}, {"NORMAL", 3}};

// The program flag picks the query family, because GL reads program logs and shader logs through
// different calls.
std::string ShaderLog(GLuint shader, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(shader, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    }
    // GL's length counts the terminating zero. At least one byte is allocated so that &log[0] is a
    // usable buffer even when there is no log.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program) {
        glGetProgramInfoLog(shader, length, nullptr, &log[0]);
    } else {
        glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    }
    // Cuts the string at the first zero byte, so that an empty log really is empty() when
    // ReportLog tests it.
    log.resize(std::strlen(log.c_str()));
    return log;
}

// An empty log gives just the heading and a newline; otherwise the heading is followed by a colon
// and the log on its own lines. The text ends in a newline either way.
void ReportLog(const char* what, const std::string& log) {
    std::string text = what;
    text += log.empty() ? std::string("\n") : ":\n" + log;
    if (text.back() != '\n') text += '\n';
    WriteDebugString(text.c_str());
}

// Compiles GLSL text of the given stage; 0 when it is not text or does not
// compile. The compile log is written when asked: once, when the shader is
// made, not again when a layout is checked against it.
GLuint CompileShader(GLenum stage, const void* byte_code, std::size_t size, bool report_log = true) {
    if (byte_code == nullptr || size == 0) return 0;
    const char* text = static_cast<const char*>(byte_code);
    const char* stage_name = stage == GL_VERTEX_SHADER ? "vertex shader" : "pixel shader";
    // A zero byte is accepted only as the very last byte, where it is the string's terminator. One
    // found earlier marks the data as binary.
    if (std::memchr(text, '\0', size) != nullptr && std::memchr(text, '\0', size) != text + size - 1) {
        // Binary data (a compiled object of another kind) is no shader here.
        if (report_log) ReportLog((std::string(stage_name) + " is not shader text").c_str(), std::string());
        return 0;
    }
    // The explicit length lets GL read text that has no terminator, and leaves a terminator out
    // when there is one: "abc" with size 3 and "abc" plus its zero with size 4 both give 3.
    GLint length = static_cast<GLint>(text[size - 1] == '\0' ? size - 1 : size);
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        if (report_log) {
            ReportLog((std::string(stage_name) + " does not compile").c_str(), ShaderLog(shader, false));
        }
        // The failed object is deleted here, so a caller that receives 0 has nothing to release.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Has to run before glLinkProgram, because GL takes up attribute bindings only when a program is
// linked.
void BindSemanticLocations(GLuint program) {
    for (const S_SemanticLocation& semantic : g_semantic_locations) {
        glBindAttribLocation(program, semantic.m_location, semantic.m_name);
    }
}

// Lists the attributes that survived linking. Inputs the linker removed do not appear, so
// MatchLayout asks for no data for them.
std::vector<S_GpuAttribute> ActiveAttributes(GLuint program) {
    std::vector<S_GpuAttribute> attributes;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        GLint array_size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), &length, &array_size, &type, name);
        S_GpuAttribute attribute;
        attribute.m_name.assign(name, static_cast<std::size_t>(length));
        attribute.m_location = glGetAttribLocation(program, name);
        attribute.m_type = type;
        // Built-in inputs such as gl_VertexID can be reported as active but have location -1.
        // Dropping them here lets MatchLayout cast locations to unsigned.
        if (attribute.m_location >= 0) attributes.push_back(attribute);
    }
    return attributes;
}

// The number at the end of a name (0 when there is none).
std::uint32_t TrailingNumber(const char* name) {
    const std::size_t length = std::strlen(name);
    std::size_t start = length;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    std::uint32_t number = 0;
    // Stopping once the value reaches 1000 keeps long digit runs from overflowing: "VSConstants2"
    // gives 2, while a name ending in 12345 gives 1234, which is still far beyond the
    // constant-buffer slots.
    for (std::size_t i = start; i < length && number < 1000; ++i) number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
    return number;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::toupper is undefined for negative char values.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Decides the kind only. DeclaredInputs stores GL_INT for every integer type it recognises,
// whatever its width, and that is enough for the comparison in CheckInputLayout.
bool IsIntegerAttribute(GLenum type) {
    switch (type) {
        case GL_INT: case GL_INT_VEC2: case GL_INT_VEC3: case GL_INT_VEC4:
        case GL_UNSIGNED_INT: case GL_UNSIGNED_INT_VEC2: case GL_UNSIGNED_INT_VEC3: case GL_UNSIGNED_INT_VEC4:
            return true;
        default:
            return false;
    }
}

// The global "in" declarations of GLSL text (the text compiled, so it is
// well formed): name and whether the type is an integer one.
std::vector<S_GpuAttribute> DeclaredInputs(const std::string& source) {
    // The first pass drops comments and preprocessor lines, so that semicolons, braces or the word
    // "in" inside them cannot disturb the statement scan below.
    std::string text;
    text.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            // Stops on the closing slash, which the loop's own increment then skips. The space
            // added next keeps the words on either side of the comment apart.
            i = end == std::string::npos ? source.size() : end + 1;
            text += ' ';
        } else if (source[i] == '#') {
            while (i < source.size() && source[i] != '\n') ++i;
        } else {
            text += source[i];
        }
    }
    std::vector<S_GpuAttribute> inputs;
    // Brace depth tells global declarations from function locals and block members; only a
    // semicolon at depth 0 ends a statement worth examining.
    int depth = 0;
    std::string statement;
    for (const char c : text) {
        if (c == '{') ++depth;
        if (c == '}') --depth;
        if (c == ';' || c == '{' || c == '}') {
            if (c == ';' && depth == 0) {
                std::vector<std::string> words;
                std::string word;
                int parentheses = 0;
                // The added space ends the last word, which would otherwise never be pushed.
                for (const char w : statement + " ") {
                    if (w == '(') ++parentheses;
                    if (w == ')') { --parentheses; continue; }
                    // Skips everything in parentheses, so "layout(location = 0) in vec3 POSITION"
                    // becomes the words layout, in, vec3, POSITION.
                    if (parentheses > 0) continue;
                    if (std::isalnum(static_cast<unsigned char>(w)) || w == '_') {
                        word += w;
                    } else if (!word.empty()) {
                        words.push_back(word);
                        word.clear();
                    }
                }
                std::size_t first = 0;
                // Qualifiers may stand before "in". For the layout example above, first becomes 1
                // and the four words just satisfy the first + 3 test, with the type at index 2 and
                // the name at index 3.
                while (first < words.size() && (words[first] == "layout" || words[first] == "flat" ||
                                                 words[first] == "smooth" || words[first] == "noperspective")) {
                    ++first;
                }
                if (words.size() >= first + 3 && words[first] == "in") {
                    const std::string& type = words[first + 1];
                    S_GpuAttribute input;
                    input.m_name = words[first + 2];
                    const bool integer = type.compare(0, 3, "int") == 0 || type.compare(0, 4, "uint") == 0 ||
                                         type.compare(0, 4, "ivec") == 0 || type.compare(0, 4, "uvec") == 0;
                    // GL_INT and GL_FLOAT stand for the kind here, not the exact type: a uvec4 is
                    // recorded as GL_INT and a vec2 as GL_FLOAT.
                    input.m_type = integer ? GL_INT : GL_FLOAT;
                    inputs.push_back(input);
                }
            }
            // Opening and closing braces also discard the collected text, so a function header or
            // block name never runs into the next declaration.
            statement.clear();
        } else {
            statement += c;
        }
    }
    return inputs;
}

// Links the pair already stored in the program, then gathers what drawing needs: attributes,
// uniform blocks with their binding points, and texture units. Both shader pointers must be set,
// as they are dereferenced without a test.
void LinkProgram(S_GlState& gl, S_GpuProgram& program) {
    program.m_program = glCreateProgram();
    glAttachShader(program.m_program, program.m_vertex_shader->GetGlShader());
    glAttachShader(program.m_program, program.m_pixel_shader->GetGlShader());
    BindSemanticLocations(program.m_program);
    glLinkProgram(program.m_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.m_program, GL_LINK_STATUS, &linked);
    // GL keeps a deleted shader alive while it is attached to a program. Detaching lets the shader
    // destructors free their objects at once, and the linked program does not need them.
    glDetachShader(program.m_program, program.m_vertex_shader->GetGlShader());
    glDetachShader(program.m_program, program.m_pixel_shader->GetGlShader());
    if (linked != GL_TRUE) {
        ReportLog("shader pair does not link", ShaderLog(program.m_program, true));
        glDeleteProgram(program.m_program);
        // Leaves the entry without a program and returns before m_linked is set. FindProgram still
        // stores it, so a bad pair is not linked and reported again on each lookup.
        program.m_program = 0;
        return;
    }
    program.m_attributes = ActiveAttributes(program.m_program);

    GLint block_count = 0;
    glGetProgramiv(program.m_program, GL_ACTIVE_UNIFORM_BLOCKS, &block_count);
    for (GLint i = 0; i < block_count; ++i) {
        char name[128] = {};
        glGetActiveUniformBlockName(program.m_program, static_cast<GLuint>(i), sizeof(name), nullptr, name);
        S_GpuBlock block;
        // Any block whose name does not begin with "PS" is treated as a vertex block.
        // "PSConstants1" is a pixel block with slot 1, which PixelConstantBinding turns into
        // binding 2.
        block.m_vertex_stage = std::strncmp(name, "PS", 2) != 0;
        block.m_slot = TrailingNumber(name);
        const std::int32_t binding =
            block.m_vertex_stage ? VertexConstantBinding(block.m_slot) : PixelConstantBinding(block.m_slot);
        // A slot number of 4 or more has no binding point, so the block is left out of m_blocks.
        if (binding < 0) continue;
        block.m_binding = static_cast<GLuint>(binding);
        glGetActiveUniformBlockiv(program.m_program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &block.m_data_size);
        glUniformBlockBinding(program.m_program, static_cast<GLuint>(i), block.m_binding);
        program.m_blocks.push_back(block);
    }

    GLint uniform_count = 0;
    glGetProgramiv(program.m_program, GL_ACTIVE_UNIFORMS, &uniform_count);
    // glUniform1i writes to the program in use, so this one has to be made current before the
    // sampler loop.
    UseGlProgram(gl, program.m_program);
    for (GLint i = 0; i < uniform_count; ++i) {
        char name[128] = {};
        GLint array_size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.m_program, static_cast<GLuint>(i), sizeof(name), nullptr, &array_size, &type, name);
        if (type != GL_SAMPLER_2D) continue;
        const std::uint32_t slot = TrailingNumber(name);
        if (slot >= kTextureSlots) continue;
        // Texture slots map straight to GL texture units: a sampler whose name ends in 3 reads
        // unit 3, and one without a number reads unit 0.
        const GLint unit = static_cast<GLint>(slot);
        glUniform1i(glGetUniformLocation(program.m_program, name), unit);
        program.m_texture_units.push_back(unit);
    }
    UseGlProgram(gl, 0);
    program.m_linked = true;
}

// Compiles the source of one stage into a new shader object of type T. With a
// null out pointer the source is only checked: GPU_FALSE when it compiles.
template <class T>
GpuResult CreateStageShader(C_GpuDevice* device, GLenum stage, eGpuCall call, const void* byte_code,
                            std::size_t size, T** shader) {
    // Cleared before compiling, so the caller never keeps an old pointer after a failure.
    if (shader != nullptr) *shader = nullptr;
    device->MakeCurrent();
    const GLuint compiled = CompileShader(stage, byte_code, size);
    if (compiled == 0) {
        LogGpuCall(call, nullptr);
        return GPU_E_INVALIDARG;
    }
    // The compile itself was the check, so the GL object is released and no wrapper is made.
    if (shader == nullptr) {
        glDeleteShader(compiled);
        return GPU_FALSE;
    }
    *shader = new T(device, compiled);
    LogGpuCall(call, *shader);
    return GPU_OK;
}

}  // namespace

// Each entry gives components, GL type, normalised, integer and bytes. The output is written only
// on success and may be null when just the answer is wanted.
bool FindVertexFormat(eFormat format, S_GpuVertexFormat* vertex_format) {
    S_GpuVertexFormat found{};
    switch (format) {
        case FORMAT_R32G32B32A32_FLOAT: found = {4, GL_FLOAT, false, false, 16}; break;
        case FORMAT_R32G32B32_FLOAT: found = {3, GL_FLOAT, false, false, 12}; break;
        case FORMAT_R32G32_FLOAT: found = {2, GL_FLOAT, false, false, 8}; break;
        case FORMAT_R32_FLOAT: found = {1, GL_FLOAT, false, false, 4}; break;
        // Normalised bytes reach the shader as floating point, 255 becoming 1.0, so this format
        // feeds float inputs and is not marked integer.
        case FORMAT_R8G8B8A8_UNORM: found = {4, GL_UNSIGNED_BYTE, true, false, 4}; break;
        case FORMAT_R32_UINT: found = {1, GL_UNSIGNED_INT, false, true, 4}; break;
        default: return false;
    }
    if (vertex_format != nullptr) *vertex_format = found;
    return true;
}

std::int32_t VertexConstantBinding(std::uint32_t slot) {
    // GL has one set of uniform-block binding points for all stages, so this table and the one in
    // PixelConstantBinding must not share a number. Together they use 0 to 7 once each; vertex
    // slot 1, for instance, is binding 3 and pixel slot 1 is binding 2.
    static const std::int32_t bindings[kConstantBufferSlots] = {0, 3, 5, 7};
    return slot < kConstantBufferSlots ? bindings[slot] : -1;
}

std::int32_t PixelConstantBinding(std::uint32_t slot) {
    static const std::int32_t bindings[kConstantBufferSlots] = {1, 2, 4, 6};
    return slot < kConstantBufferSlots ? bindings[slot] : -1;
}

GpuResult C_GpuDevice::CreateVertexShader(const void* byte_code, std::size_t size, void* /*class_linkage*/,
                                          C_GpuVertexShader** shader) {
    return CreateStageShader(this, GL_VERTEX_SHADER, CALL_CREATE_VERTEX_SHADER, byte_code, size, shader);
}

GpuResult C_GpuDevice::CreatePixelShader(const void* byte_code, std::size_t size, void* /*class_linkage*/,
                                         C_GpuPixelShader** shader) {
    return CreateStageShader(this, GL_FRAGMENT_SHADER, CALL_CREATE_PIXEL_SHADER, byte_code, size, shader);
}

// The check and the log entry happen whether or not a layout is wanted. With a null out pointer a
// valid description gives GPU_FALSE, and an invalid one gives the check's own error.
GpuResult C_GpuDevice::CreateInputLayout(const S_InputElementDesc* elements, std::uint32_t element_count,
                                         const void* vertex_shader_byte_code, std::size_t byte_code_size,
                                         C_GpuInputLayout** layout) {
    if (layout != nullptr) *layout = nullptr;
    std::vector<S_GpuLayoutElement> copied;
    const GpuResult result =
        CheckInputLayout(elements, element_count, vertex_shader_byte_code, byte_code_size, &copied);
    C_GpuInputLayout* made = nullptr;
    if (Succeeded(result) && layout != nullptr) made = new C_GpuInputLayout(this, std::move(copied));
    LogGpuCall(CALL_CREATE_INPUT_LAYOUT, made, element_count);
    if (layout != nullptr) *layout = made;
    return Succeeded(result) && layout == nullptr ? GPU_FALSE : result;
}

// Copies the elements and checks them against the vertex shader's inputs.
GpuResult C_GpuDevice::CheckInputLayout(const S_InputElementDesc* elements, std::uint32_t element_count,
                                        const void* vertex_shader_byte_code, std::size_t byte_code_size,
                                        std::vector<S_GpuLayoutElement>* copied_elements) {
    std::vector<S_GpuLayoutElement>& copied = *copied_elements;
    // A null array is accepted only with a count of zero, which suits a vertex shader that
    // declares no inputs.
    if ((elements == nullptr && element_count != 0) || element_count > 16) return GPU_E_INVALIDARG;

    // Holds the running end of the data for each slot separately, so elements of different slots
    // can be interleaved in the array.
    std::uint32_t next_offset[kVertexBufferSlots] = {};
    for (std::uint32_t i = 0; i < element_count; ++i) {
        const S_InputElementDesc& element = elements[i];
        S_GpuVertexFormat format;
        if (element.m_semantic_name == nullptr || element.m_input_slot >= kVertexBufferSlots ||
            element.m_input_slot_class != INPUT_PER_VERTEX_DATA || !FindVertexFormat(element.m_format, &format)) {
            return GPU_E_INVALIDARG;
        }
        S_GpuLayoutElement entry;
        entry.m_semantic_name = element.m_semantic_name;
        entry.m_semantic_index = element.m_semantic_index;
        entry.m_format = element.m_format;
        entry.m_input_slot = element.m_input_slot;
        // With three appended elements in slot 0, a three-float POSITION gets offset 0, a
        // four-byte COLOR 12 and a two-float TEXCOORD 16, leaving 24 as the next offset. An
        // explicit offset moves the running value as well.
        entry.m_offset = element.m_aligned_byte_offset == kAppendAligned ? next_offset[element.m_input_slot]
                                                                         : element.m_aligned_byte_offset;
        next_offset[element.m_input_slot] = entry.m_offset + format.m_bytes;
        copied.push_back(entry);
    }

    // The vertex shader's inputs, as its text declares them: a program of the
    // vertex stage alone would drop inputs only its pixel shader reads.
    MakeCurrent();
    // Compiling first confirms that the text is well formed, which DeclaredInputs relies on. The
    // shader object has no further use and is deleted straight away.
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertex_shader_byte_code, byte_code_size, false);
    if (vertex == 0) return GPU_E_INVALIDARG;
    glDeleteShader(vertex);
    const std::vector<S_GpuAttribute> inputs = DeclaredInputs(
        std::string(static_cast<const char*>(vertex_shader_byte_code), byte_code_size));

    // Every input of the shader needs an element of its semantic and of a
    // matching kind (floating point or integer); extra elements are allowed.
    for (const S_GpuAttribute& input : inputs) {
        const S_GpuLayoutElement* match = nullptr;
        for (const S_GpuLayoutElement& element : copied) {
            if (MatchesSemantic(input.m_name, element)) {
                match = &element;
                break;
            }
        }
        S_GpuVertexFormat format;
        // Only the kind has to agree. Component counts are not compared, so a two-float element
        // may feed a vec4 input, whose missing z and w GL fills with 0 and 1.
        if (match == nullptr || !FindVertexFormat(match->m_format, &format) ||
            format.m_integer != IsIntegerAttribute(input.m_type)) {
            return GPU_E_INVALIDARG;
        }
    }
    return GPU_OK;
}

bool MatchesSemantic(const std::string& input_name, const S_GpuLayoutElement& element) {
    // The bare name stands for index 0 only: input TEXCOORD matches element TEXCOORD with index 0
    // but not with index 1. The numbered form below lets TEXCOORD1 match index 1.
    if (EqualsIgnoringCase(input_name, element.m_semantic_name)) return element.m_semantic_index == 0;
    return EqualsIgnoringCase(input_name, element.m_semantic_name + std::to_string(element.m_semantic_index));
}

// Pairs are compared by shader address, and both shaders must be non-null because a new pair is
// linked at once. The result points into the device state's list, so the caller does not own it.
S_GpuProgram* FindProgram(S_GpuDeviceState& state, const C_GpuVertexShader* vertex_shader,
                          const C_GpuPixelShader* pixel_shader) {
    for (S_GpuProgram& program : state.m_programs) {
        if (program.m_vertex_shader == vertex_shader && program.m_pixel_shader == pixel_shader) return &program;
    }
    S_GpuProgram program;
    program.m_vertex_shader = vertex_shader;
    program.m_pixel_shader = pixel_shader;
    LinkProgram(state.m_gl, program);
    state.m_programs.push_back(program);
    // Changes whenever an entry is added, which lets holders of an earlier lookup notice that the
    // list is different.
    ++state.m_program_generation;
    return &state.m_programs.back();
}

const S_GpuLayoutMatch& MatchLayout(S_GpuProgram& program, const C_GpuInputLayout* layout) {
    // Serials start at 1, so 0 is free to mean "no layout". A serial is used instead of the
    // pointer because a later layout could be allocated at the address of a deleted one.
    const std::uint64_t serial = layout != nullptr ? layout->Serial() : 0;
    for (const S_GpuLayoutMatch& match : program.m_layout_matches) {
        if (match.m_layout_serial == serial) return match;
    }
    S_GpuLayoutMatch match;
    match.m_layout_serial = serial;
    match.m_valid = true;
    for (const S_GpuAttribute& attribute : program.m_attributes) {
        const S_GpuLayoutElement* element = nullptr;
        if (layout != nullptr) {
            for (const S_GpuLayoutElement& candidate : layout->Elements()) {
                if (MatchesSemantic(attribute.m_name, candidate)) {
                    element = &candidate;
                    break;
                }
            }
        }
        S_GpuAttributeFeed feed;
        if (element == nullptr || !FindVertexFormat(element->m_format, &feed.m_format)) {
            // One attribute without a usable element spoils the whole match, so the partial feeds
            // are dropped. The invalid result is cached like a valid one. Without a layout, only a
            // program with no active attributes is valid.
            match.m_valid = false;
            match.m_feeds.clear();
            break;
        }
        feed.m_location = static_cast<GLuint>(attribute.m_location);
        feed.m_slot = element->m_input_slot;
        feed.m_offset = element->m_offset;
        match.m_feeds.push_back(feed);
    }
    program.m_layout_matches.push_back(match);
    return program.m_layout_matches.back();
}

C_GpuVertexShader::C_GpuVertexShader(C_GpuDevice* device, std::uint32_t gl_shader)
    : C_GpuDeviceChild(device), m_gl_shader(gl_shader) {}

// The context must be current for the GL calls. The cached programs go first: they hold this
// address, and a new shader allocated there could otherwise be taken for this one in FindProgram.
C_GpuVertexShader::~C_GpuVertexShader() {
    m_device->MakeCurrent();
    ForgetPrograms(m_device->State(), this);
    glDeleteShader(m_gl_shader);
}

C_GpuPixelShader::C_GpuPixelShader(C_GpuDevice* device, std::uint32_t gl_shader)
    : C_GpuDeviceChild(device), m_gl_shader(gl_shader) {}

// Follows the same order as the vertex shader's destructor, for the same reason.
C_GpuPixelShader::~C_GpuPixelShader() {
    m_device->MakeCurrent();
    ForgetPrograms(m_device->State(), this);
    glDeleteShader(m_gl_shader);
}

C_GpuInputLayout::C_GpuInputLayout(C_GpuDevice* device, std::vector<S_GpuLayoutElement> elements)
    : C_GpuDeviceChild(device), m_elements(std::move(elements)) {
    static std::uint64_t s_last_serial = 0;
    // Incrementing before use makes the first serial 1, keeping 0 for MatchLayout's case without a
    // layout.
    m_serial = ++s_last_serial;
}

}  // namespace Gpu
}  // namespace Platform
