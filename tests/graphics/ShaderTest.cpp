/*
 * Checks shader objects against a live OpenGL context: how loaded pairs are cached and reference
 * counted, what a failure logs, how uniforms and matrices reach a program, and when a program
 * becomes current. Many tests write small shader files, load them as the concrete implementation
 * so that its handles can be compared, then draw a quad and read back the middle pixel. The cache,
 * the current program and the program log outlast a single shader object, so tests use file names
 * of their own, read the log from a noted position, and return to the fixed-function pipeline
 * before they check binds. Compile and link errors go through a probe, whose output and leftover
 * input are examined.
 */
#include "GraphicsSupport.h"

#include "support/TempDir.h"

#include <Vex/GL.h>
#include <Vex/ProgramLog.h>
#include <Vex/Shader.h>
#include <Vex/ShaderImpl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Passes positions through unchanged, so a quad has to span -1 to 1 to fill the window. It has no
// #version line because loading puts one in front.
const char* const kVertex = "in vec3 vertex_position;\n"
                            "void main() { gl_Position = vec4(vertex_position, 1.0); }\n";

// The text is pasted in as the arguments of vec4. It may be four components, a single "1.0" that
// GLSL spreads over all four (opaque white), or a macro name that a header defines.
std::string FragmentOf(const std::string& colour) {
  return "out vec4 fragment_color0;\nvoid main() { fragment_color0 = vec4(" + colour + "); }\n";
}

// Counts the calls of two OpenGL entry points while it lives.
class CallCounter {
public:
  // The OpenGL entry points are assignable function pointers here, so replacing them also catches
  // the calls made by engine code through the same pointers. The real ones must be saved first,
  // since the counting functions forward to them. Only one counter may live at a time: a second
  // would save the counting functions as the real ones, and they would call themselves without
  // end.
  CallCounter() {
    realLocation = glGetUniformLocation;
    realUse = glUseProgram;
    glGetUniformLocation = &CountLocation;
    glUseProgram = &CountUse;
    locations = uses = 0;
  }
  ~CallCounter() {
    glGetUniformLocation = realLocation;
    glUseProgram = realUse;
  }
  // Static because a plain OpenGL function pointer carries no object. Tests may set a count back
  // to zero midway to measure a single step.
  static inline int locations = 0;
  static inline int uses = 0;

private:
  // The signature and the GLAPIENTRY calling convention must match the pointer type, or the
  // assignment in the constructor would not be valid.
  static GLint GLAPIENTRY CountLocation(GLuint program, const GLchar* name) {
    ++locations;
    return realLocation(program, name);
  }
  static void GLAPIENTRY CountUse(GLuint program) {
    ++uses;
    realUse(program);
  }
  static inline PFNGLGETUNIFORMLOCATIONPROC realLocation = nullptr;
  static inline PFNGLUSEPROGRAMPROC realUse = nullptr;
};

class ShaderTest : public GraphicsTest {
protected:
  // Writes a shader file into the resource folder's "shaders/".
  static void WriteShader(const std::string& name, const std::string& text) {
    WriteFile(GameFolder() + "/shaders/" + name, text);
  }
  // The caller owns the result and wraps it in a unique_ptr. A failed load still gives an object,
  // with program 0, so tests check the program and not just the pointer.
  static ShaderImpl* Load(const std::string& vertex, const std::string& fragment) {
    return static_cast<ShaderImpl*>(CreateShader(vertex, fragment));
  }
  // The log lines written since `from`.
  static std::vector<std::string> LogSince(uint from) {
    std::vector<std::string> lines;
    for (uint i = from; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
    return lines;
  }
  // Draws a quad over the window through the shader (or the fixed-function
  // pipeline) and reads its middle.
  static Rgba Drawn(Shader* shader) {
    // The cleared matrices keep earlier tests' transforms out of the picture for shaders that use
    // them.
    if (shader)
      TheRenderer().ClearMatrices()->SetShader(shader);
    else
      TheRenderer().SetShaderFF();
    // From -1 to the window's size, the quad covers all of clip space for a vertex shader that
    // does not transform; whatever lies beyond 1 is clipped.
    TheRenderer().DrawQuad(V2(-1, -1), V2(kWindowWidth, kWindowHeight), 0);
    return Pixel(kWindowWidth / 2, kWindowHeight / 2);
  }
  // OpenGL keeps a deleted program until it is no longer current, so this turns false only after
  // the program has been both deleted and unbound.
  static bool IsProgram(EasyGL::Program program) { return glIsProgram(program.Get()) == GL_TRUE; }
};

// --- The engine's own shader files

TEST_F(ShaderTest, TheEngineShaderFilesHoldNoCarriageReturnAndBuildANormalMap) {
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(VEX_RESOURCES_DIR "/shaders")) {
    ++files;
    // Each file is searched whole, so one carriage return anywhere in it fails the test and the
    // path tells which file it was.
    EXPECT_EQ(ReadFile(entry.path().string()).find('\r'), std::string::npos) << entry.path();
  }
  // Keeps the loop above from passing on a folder that is empty or nearly so.
  EXPECT_GE(files, 3);

  // A 4 x 4 height texture: flat on the left half, rising to the right on the
  // right half.
  const unsigned char heights[16] = {0, 0, 64, 128, 0, 0, 64, 128, 0, 0, 64, 128, 0, 0, 64, 128};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps. This texture has one level only, so without this
  // setting it would be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // With the default repeat, the leftmost column would have the 128 of the rightmost as its
  // neighbour, and the flat half would no longer be flat at its edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, heights);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Adapts a raw texture name to the interface that SetBindable takes. It does not own the
  // texture, which the test deletes itself.
  struct Texture2D : Bindable {
    GLuint name = 0;
    void Bind() override { glBindTexture(GL_TEXTURE_2D, name); }
  } bindable;
  bindable.name = texture;

  // Both fragment files get the same texture and settings and are held to the same expectations.
  for (const char* fragment : {"frag_gen_normalmap.jsl", "frag_gen_normalmap_lum.jsl"}) {
    std::unique_ptr<ShaderImpl> shader(Load("vert_notransform.jsl", fragment));
    ASSERT_NE(shader->program.Get(), 0u) << fragment;
    shader->SetFloat("height", 1);
    shader->SetFloat("cellW", 1);
    shader->SetFloat("cellH", 1);
    // One texel of a 4 x 4 texture is 1 / 4 = 0.25 of its width and height.
    shader->SetFloat("invWidth", 0.25f);
    shader->SetFloat("invHeight", 0.25f);
    shader->SetBindable("texture", bindable, 0);
    // The quad fills the window, so each texel column is a quarter of it wide. The pixel at 1/8 is
    // the middle of column 0, with height 0 on both sides; the one at 5/8 is the middle of column
    // 2, with 0 to its left and 128 to its right.
    TheRenderer().SetShader(shader.get())->DrawQuad(V2(-1, -1), V2(1, 1), 0);
    // Flat: the normal (0, 0, 1) as (0.5, 0.5, 1).
    EXPECT_TRUE(Near(Pixel(kWindowWidth / 8, kWindowHeight / 2), {128, 128, 255, 255}))
        << fragment << ": " << Pixel(kWindowWidth / 8, kWindowHeight / 2);
    // Rising along x: the normal leans back, towards -x.
    const Rgba slope = Pixel(kWindowWidth * 5 / 8, kWindowHeight / 2);
    // A component of 0 is stored as 128, so a negative x lies below that. The limit of 120 leaves
    // a margin for rounding.
    EXPECT_LT(slope.r, 120) << fragment << ": " << slope;
    // Compares the green channel alone by setting the others to 0 on both sides. The rows are
    // identical, so there is no slope along y and green stays at 128.
    EXPECT_TRUE(Near(Rgba{0, slope.g, 0, 0}, Rgba{0, 128, 0, 0})) << fragment << ": " << slope;
  }
  glDeleteTextures(1, &texture);
  ExpectNoGLError("the normal maps");
}

// --- Caches and references

TEST_F(ShaderTest, TwoLoadsOfAPairLinkOnceAndTheProgramLivesWhileOneHoldsIt) {
  WriteShader("pair_vert.jsl", kVertex);
  WriteShader("pair_frag.jsl", FragmentOf("0.0, 1.0, 0.0, 1.0"));
  std::unique_ptr<ShaderImpl> first(Load("pair_vert.jsl", "pair_frag.jsl"));
  std::unique_ptr<ShaderImpl> second(Load("pair_vert.jsl", "pair_frag.jsl"));
  // Without this, two failed loads would both hold program 0 and pass the comparison below.
  ASSERT_NE(first->program.Get(), 0u);
  EXPECT_EQ(second->program, first->program);
  // The flag tells which object did the linking: the first linked the program, the second found it
  // in the cache.
  EXPECT_TRUE(first->linked);
  EXPECT_FALSE(second->linked);
  // From the cache, the second holds the program alone.
  EXPECT_EQ(second->vertexShader, 0u);
  EXPECT_EQ(second->fragmentShader, 0u);
  EXPECT_EQ(second->vertexName, "pair_vert.jsl");
  EXPECT_EQ(second->fragmentName, "pair_frag.jsl");

  // A copy of the handle, needed to ask OpenGL about the program once both shaders are gone.
  const EasyGL::Program program = first->program;
  // The shader that linked the program goes first, so what survives depends on the count of
  // holders and not on who created it.
  first.reset();
  EXPECT_TRUE(IsProgram(program));
  EXPECT_EQ(Drawn(second.get()), kGreen);
  second.reset();
  // Drawing left the program current, so this also shows that destroying the last holder unbound
  // it; otherwise OpenGL would still know the name.
  EXPECT_FALSE(IsProgram(program));
}

// Files are cached one by one as well as in pairs: two different programs can share the shader
// object of the file they have in common.
TEST_F(ShaderTest, TwoPairsWithOneFileInCommonCompileItOnce) {
  WriteShader("shared_vert.jsl", kVertex);
  WriteShader("shared_red.jsl", FragmentOf("1.0, 0.0, 0.0, 1.0"));
  WriteShader("shared_blue.jsl", FragmentOf("0.0, 0.0, 1.0, 1.0"));
  std::unique_ptr<ShaderImpl> red(Load("shared_vert.jsl", "shared_red.jsl"));
  std::unique_ptr<ShaderImpl> blue(Load("shared_vert.jsl", "shared_blue.jsl"));
  ASSERT_NE(red->vertexShader, 0u);
  EXPECT_EQ(blue->vertexShader, red->vertexShader);
  EXPECT_NE(blue->fragmentShader, red->fragmentShader);
  EXPECT_NE(blue->program, red->program);
  // There is room for four names although a program here has a vertex and a fragment shader; count
  // tells how many were written, and only those are searched.
  GLuint attached[4] = {0, 0, 0, 0};
  GLsizei count = 0;
  glGetAttachedShaders(blue->program.Get(), 4, &count, attached);
  EXPECT_NE(std::find(attached, attached + count, red->vertexShader), attached + count);

  const uint vertexShader = red->vertexShader;
  // Destroys the shader that was loaded first. The shared vertex shader must outlast it, since the
  // blue program was built from it.
  red.reset();
  EXPECT_TRUE(glIsShader(vertexShader));
  EXPECT_EQ(Drawn(blue.get()), kBlue);
  blue.reset();
  // OpenGL keeps a deleted shader object while a program still has it attached, so this also needs
  // the programs that used it to be gone or to have detached it.
  EXPECT_FALSE(glIsShader(vertexShader));

  // The same for a fragment file that two vertex files share.
  WriteShader("shared_other_vert.jsl", kVertex);
  std::unique_ptr<ShaderImpl> first(Load("shared_vert.jsl", "shared_red.jsl"));
  std::unique_ptr<ShaderImpl> second(Load("shared_other_vert.jsl", "shared_red.jsl"));
  ASSERT_NE(first->fragmentShader, 0u);
  EXPECT_EQ(second->fragmentShader, first->fragmentShader);
  EXPECT_NE(second->vertexShader, first->vertexShader);
  const uint fragmentShader = first->fragmentShader;
  first.reset();
  EXPECT_TRUE(glIsShader(fragmentShader));
  EXPECT_EQ(Drawn(second.get()), kRed);
  second.reset();
  EXPECT_FALSE(glIsShader(fragmentShader));
}

// After clearing, the same names give new handles while the old ones stay valid, so a shader made
// earlier keeps drawing and needs no reload.
TEST_F(ShaderTest, ClearCacheForgetsTheFilesAndDeletesNothing) {
  WriteShader("forget_vert.jsl", kVertex);
  WriteShader("forget_frag.jsl", FragmentOf("1.0, 0.0, 0.0, 1.0"));
  std::unique_ptr<ShaderImpl> before(Load("forget_vert.jsl", "forget_frag.jsl"));
  Shader::ClearCache("forget_vert.jsl", "forget_frag.jsl");
  EXPECT_TRUE(IsProgram(before->program));
  EXPECT_TRUE(glIsShader(before->vertexShader));
  std::unique_ptr<ShaderImpl> after(Load("forget_vert.jsl", "forget_frag.jsl"));
  // The older shader must still be alive for this comparison: OpenGL may give out the number of a
  // deleted object again, which would make a new program look like the old one.
  EXPECT_NE(after->program, before->program);
  EXPECT_NE(after->vertexShader, before->vertexShader);
  EXPECT_TRUE(after->linked);
  EXPECT_EQ(Drawn(before.get()), kRed);
}

TEST_F(ShaderTest, ReloadPicksUpAnEditedFile) {
  WriteShader("edit_vert.jsl", kVertex);
  WriteShader("edit_frag.jsl", FragmentOf("1.0, 0.0, 0.0, 1.0"));
  std::unique_ptr<ShaderImpl> shader(Load("edit_vert.jsl", "edit_frag.jsl"));
  EXPECT_EQ(Drawn(shader.get()), kRed);
  WriteShader("edit_frag.jsl", FragmentOf("0.0, 1.0, 0.0, 1.0"));
  // Loaded again without a reload, the pair comes from the cache.
  std::unique_ptr<ShaderImpl> cached(Load("edit_vert.jsl", "edit_frag.jsl"));
  EXPECT_EQ(Drawn(cached.get()), kRed);
  // Reloading reads the files again and replaces the program of this object only. The other shader
  // holds on to the old program, so it still draws red at the end while this one draws green.
  shader->Reload();
  EXPECT_TRUE(shader->linked);
  EXPECT_NE(shader->program, cached->program);
  EXPECT_EQ(Drawn(shader.get()), kGreen);
  EXPECT_EQ(Drawn(cached.get()), kRed);
}

TEST_F(ShaderTest, LoadWithHeadersPutsEachHeaderAfterTheVersionLineAndUsesNoCache) {
  // The vertex file compiles only if both additions arrive: SCALE comes from the header text and
  // vertex_position from the included file.
  WriteShader("header_vert.jsl", "#include header_common.jsl\nvoid main() { gl_Position = vec4(vertex_position, SCALE); }\n");
  WriteShader("header_common.jsl", "in vec3 vertex_position;\n");
  WriteShader("header_frag.jsl", FragmentOf("COLOUR"));
  std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(
      CreateShader("header_vert.jsl", "header_frag.jsl", "#define SCALE 1.0", "#define COLOUR 0.0, 0.0, 1.0, 1.0")));
  ASSERT_NE(shader->program.Get(), 0u);
  // Larger than the expected source and filled with zeros, so the text read back is complete and
  // terminated.
  char source[1024] = {0};
  glGetShaderSource(shader->vertexShader, sizeof source, nullptr, source);
  // The order matters: GLSL wants the version line before anything else, and the header must come
  // before the code that uses its macro. The #include line is replaced by the text of the file it
  // names.
  EXPECT_EQ(std::string(source), "#version 150\n#define SCALE 1.0\nin vec3 vertex_position;\n"
                                 "void main() { gl_Position = vec4(vertex_position, SCALE); }\n");
  // The names stay empty because a shader built with headers does not stand for its pair of files;
  // the same files with other headers give another program.
  EXPECT_EQ(shader->vertexName, "");
  EXPECT_EQ(shader->fragmentName, "");
  EXPECT_EQ(Drawn(shader.get()), kBlue);
  // Nothing was cached: the pair is compiled anew.
  std::unique_ptr<ShaderImpl> again(static_cast<ShaderImpl*>(
      CreateShader("header_vert.jsl", "header_frag.jsl", "#define SCALE 1.0", "#define COLOUR 0.0, 1.0, 0.0, 1.0")));
  // The file names and the vertex header are the same in both loads, so sharing by either would
  // give the same handle here. The fragment headers differ, so a reused program would draw blue
  // and not green below.
  EXPECT_NE(again->vertexShader, shader->vertexShader);
  EXPECT_EQ(Drawn(again.get()), kGreen);
}

// --- Failures

TEST_F(ShaderTest, MissingFilesAreLoggedAndLeaveAShaderWithoutAProgram) {
  WriteShader("present_vert.jsl", kVertex);
  WriteShader("present_frag.jsl", FragmentOf("1.0"));
  // Each case lacks one file of the pair. The other file exists, and still no handle of it may
  // remain in the shader.
  const struct {
    const char *vertex, *fragment, *error;
  } cases[] = {{"absent_vert.jsl", "present_frag.jsl", "[Error] Could not open vertex shader <absent_vert.jsl>"},
               {"present_vert.jsl", "absent_frag.jsl", "[Error] Could not open fragment shader <absent_frag.jsl>"}};
  for (const auto& c : cases) {
    // The log keeps the lines of earlier loads, so its length is noted first and only what this
    // load adds is searched.
    const uint from = ProgramLog::GetEntries();
    std::unique_ptr<ShaderImpl> shader(Load(c.vertex, c.fragment));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->program.Get(), 0u);
    EXPECT_EQ(shader->vertexShader, 0u);
    EXPECT_EQ(shader->fragmentShader, 0u);
    const std::vector<std::string> log = LogSince(from);
    EXPECT_NE(std::find(log.begin(), log.end(), c.error), log.end()) << c.error;
    // Nothing to set, nothing fails.
    shader->SetFloat("anything", 1);
    shader->Bind();
    // Binding a shader without a program makes program 0 current, which is the fixed-function
    // pipeline.
    EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
  }
  // The vertex file was compiled for the first case and is not cached:
  // loading the pair now compiles it and links.
  std::unique_ptr<ShaderImpl> shader(Load("present_vert.jsl", "present_frag.jsl"));
  EXPECT_NE(shader->program.Get(), 0u);
  EXPECT_EQ(Drawn(shader.get()), kWhite);
  ExpectNoGLError("after the missing files");
}

// A compile error waits for one character of input, so the load runs in a child process that is
// given "xyz" to read from.
TEST_F(ShaderTest, ACompileErrorLogsTheNumberedSourceAndWaitsForOneCharacter) {
  WriteShader("broken_vert.jsl", "in vec3 vertex_position;\nvoid main() { gl_Position = undefined; }\n");
  WriteShader("broken_frag.jsl", "out vec4 fragment_color0;\nvoid main() { fragment_color0 = 1; }\n");
  WriteShader("fine_vert.jsl", kVertex);
  WriteShader("fine_frag.jsl", FragmentOf("1.0"));
  const struct {
    const char *vertex, *fragment, *kind;
    std::vector<std::string> numbered;
  } cases[] = {{"broken_vert.jsl", "fine_frag.jsl", "vertex",
                {"0   #version 150", "1   in vec3 vertex_position;", "2   void main() { gl_Position = undefined; }"}},
               {"fine_vert.jsl", "broken_frag.jsl", "fragment",
                {"0   #version 150", "1   out vec4 fragment_color0;", "2   void main() { fragment_color0 = 1; }"}}};
  for (const auto& c : cases) {
    const ChildResult run = RunGraphicsProbeWithInput({"shader-load", c.vertex, c.fragment}, "xyz");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    const auto failed = std::find(lines.begin(), lines.end(), std::string("[Error] Failed to compile ") + c.kind + " shader.");
    ASSERT_NE(failed, lines.end()) << run.out;
    // Makes sure that the lines indexed below exist. The same check before numbered[3] covers the
    // three source lines and the message that follows them.
    ASSERT_GT(lines.end() - failed, 3);
    EXPECT_EQ(failed[1], "Compiler Log:") << run.out;
    // The wording of a compiler log depends on the driver, so only the word "error" is looked for.
    EXPECT_NE(failed[2].find("error"), std::string::npos) << run.out;
    const auto numbered = std::find(failed, lines.end(), c.numbered[0]);
    ASSERT_LT(numbered + 3, lines.end()) << run.out;
    // The compiler's log lines lead straight to the numbered source.
    EXPECT_EQ(std::find(failed + 2, numbered, std::string()), numbered) << run.out;
    EXPECT_EQ(std::vector<std::string>(numbered, numbered + 3), c.numbered) << run.out;
    // The message for the pair follows the numbered source directly and names the vertex file
    // first, whichever of the two was broken.
    EXPECT_EQ(numbered[3], std::string("[Error] Failed to create shader <") + c.vertex + ", " + c.fragment + ">");
    // One character was read: the rest is still there.
    EXPECT_TRUE(HasLine(run.out, "program 0")) << run.out;
    // Of "xyz" the wait took the "x".
    EXPECT_TRUE(HasLine(run.out, "left on input <yz>")) << run.out;
  }
}

// Each file compiles by itself; the link fails because shade leaves the vertex shader as a vec2
// and enters the fragment shader as a vec3.
TEST_F(ShaderTest, ALinkErrorLogsBothSourcesAndDoesNotWait) {
  WriteShader("link_vert.jsl", "in vec3 vertex_position;\nout vec2 shade;\n"
                               "void main() { shade = vec2(1.0); gl_Position = vec4(vertex_position, 1.0); }\n");
  WriteShader("link_frag.jsl", "in vec3 shade;\nout vec4 fragment_color0;\n"
                               "void main() { fragment_color0 = vec4(shade, 1.0); }\n");
  const ChildResult run = RunGraphicsProbeWithInput({"shader-load", "link_vert.jsl", "link_frag.jsl"}, "xyz");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> lines = TextLines(run.out);
  const auto failed = std::find(lines.begin(), lines.end(), "[Error] Failed to link program.");
  // The failure line, at least one line from the linker and the seven expected lines make nine, so
  // index 8 must still lie inside the output.
  ASSERT_LT(failed + 8, lines.end()) << run.out;
  EXPECT_EQ(failed[1].compare(0, 8, "[Error] "), 0) << run.out;
  // Here the numbering starts at 0 with the first line of each file and the version line is not
  // listed, unlike after a compile error. The vertex source comes before the fragment source.
  const std::vector<std::string> expected = {
      "0   in vec3 vertex_position;", "1   out vec2 shade;",
      "2   void main() { shade = vec2(1.0); gl_Position = vec4(vertex_position, 1.0); }",
      "0   in vec3 shade;", "1   out vec4 fragment_color0;", "2   void main() { fragment_color0 = vec4(shade, 1.0); }",
      "[Error] Failed to create shader <link_vert.jsl, link_frag.jsl>"};
  const auto numbered = std::find(failed, lines.end(), expected[0]);
  ASSERT_LE(numbered + expected.size(), lines.end()) << run.out;
  EXPECT_EQ(std::vector<std::string>(numbered, numbered + expected.size()), expected) << run.out;
  EXPECT_TRUE(HasLine(run.out, "program 0")) << run.out;
  // All three characters are left, so nothing was read.
  EXPECT_TRUE(HasLine(run.out, "left on input <xyz>")) << run.out;
}

TEST_F(ShaderTest, AMissingUniformIsWarnedAboutOnceAndSettingItDoesNothing) {
  WriteShader("warn_vert.jsl", kVertex);
  WriteShader("warn_frag.jsl", "uniform float present;\nout vec4 fragment_color0;\n"
                               "void main() { fragment_color0 = vec4(present); }\n");
  std::unique_ptr<ShaderImpl> shader(Load("warn_vert.jsl", "warn_frag.jsl"));
  const uint from = ProgramLog::GetEntries();
  // With no program current, a setter that bound the shader would have to call glUseProgram and be
  // counted.
  Shader::UseFixedFunction();
  // Created after the load, so that lookups made while loading are not counted.
  CallCounter calls;
  shader->SetFloat("absent", 1);
  shader->SetFloat("absent", 2);
  EXPECT_EQ(shader->GetLocation("absent"), -1);
  // Two setters and one lookup asked for the name, yet it is logged once.
  EXPECT_EQ(LogSince(from), std::vector<std::string>{"[Warning] Missing <absent> in <warn_vert.jsl,warn_frag.jsl>"});
  // A missing name is asked for each time; it was not found, so nothing was bound.
  EXPECT_EQ(CallCounter::locations, 3);
  EXPECT_EQ(CallCounter::uses, 0);

  // A name found once costs no more lookups.
  CallCounter::locations = 0;
  // Three values set by name need one lookup. The last one, 1.0, stays in the uniform and gives
  // the white pixel below.
  for (float value : {0.25f, 0.5f, 1.0f}) shader->SetFloat("present", value);
  EXPECT_EQ(CallCounter::locations, 1);
  EXPECT_EQ(Drawn(shader.get()), kWhite);
  ExpectNoGLError("missing uniforms");
}

TEST_F(ShaderTest, InvalidBindingsAndReferenceCountsStopTheProgram) {
  // The conditions are rules for callers: the indices of inputs and outputs stay below OpenGL's
  // limits, and a shader or program may be released only while its count is above zero.
  const InvariantCase cases[] = {
      {"shader-bind-attribute-beyond", "src/engine/Vex/Shader", "208", "attribIndex < GL_MAX_VERTEX_ATTRIBS"},
      {"shader-bind-output-beyond", "src/engine/Vex/Shader", "215", "bufferIndex < GL_MAX_DRAW_BUFFERS"},
      {"shader-release-unknown-shader", "src/engine/Vex/Shader", "79", "shaderRefCount[shader] > 0"},
      {"shader-release-unknown-program", "src/engine/Vex/Shader", "99", "programRefCount[program] > 0"},
  };
  ExpectGraphicsInvariantReports(cases);
}

// --- Programs and uniforms

TEST_F(ShaderTest, BindingAnInputOrOutputMakesTheProgramCurrentOnlyWhenThisShaderLinkedIt) {
  WriteShader("bindfirst_vert.jsl", kVertex);
  WriteShader("bindfirst_frag.jsl", FragmentOf("1.0"));
  std::unique_ptr<ShaderImpl> linkedHere(Load("bindfirst_vert.jsl", "bindfirst_frag.jsl"));
  std::unique_ptr<ShaderImpl> fromCache(Load("bindfirst_vert.jsl", "bindfirst_frag.jsl"));
  ASSERT_TRUE(linkedHere->linked);
  ASSERT_FALSE(fromCache->linked);
  const std::pair<const char*, std::function<void(Shader&)>> cases[] = {
      {"an input", [](Shader& s) { s.BindAttribute(5, "later_input"); }},
      {"an output", [](Shader& s) { s.BindOutput(1, "later_output"); }}};
  for (const auto& c : cases) {
    // Each case starts without a current program, so the previous case's binding cannot be
    // mistaken for this one's.
    Shader::UseFixedFunction();
    // The cached shader goes first, because the other call leaves its program current and would
    // hide whether this one bound anything.
    c.second(*fromCache);
    EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u) << c.first << " of a program from the cache";
    c.second(*linkedHere);
    EXPECT_EQ(Shader::GetCurrentProgram(), linkedHere->program) << c.first << " of the program it linked";
  }
  // OpenGL accepts names that the program does not have, and locations given after a link take
  // effect at the next link, so neither call may raise an error.
  ExpectNoGLError("binding after the link");
}

TEST_F(ShaderTest, EveryProgramHasTheFixedInputsAndOutputs) {
  std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader()));
  // The inputs are declared in the reverse of the expected order and the depth output before the
  // colour, so the locations cannot simply follow the declarations. Each input feeds an output
  // because a linker may drop an unused one, whose location would then be -1.
  ASSERT_TRUE(shader->CreateFromSource(
      "in vec3 vertex_color; in vec2 vertex_uv; in vec3 vertex_normal; in vec3 vertex_position;\n"
      "out vec3 shade;\n"
      "void main() { shade = vertex_color + vertex_normal + vec3(vertex_uv, 0.0); gl_Position = vec4(vertex_position, 1.0); }\n",
      "in vec3 shade; out vec4 fragment_linearDepth; out vec4 fragment_color0;\n"
      "void main() { fragment_linearDepth = vec4(shade, 1.0); fragment_color0 = vec4(1.0); }\n"));
  const GLuint program = shader->program.Get();
  const std::pair<const char*, GLint> inputs[] = {
      {"vertex_position", 0}, {"vertex_normal", 1}, {"vertex_uv", 2}, {"vertex_color", 3}};
  for (const auto& input : inputs) EXPECT_EQ(glGetAttribLocation(program, input.first), input.second) << input.first;
  EXPECT_EQ(glGetFragDataLocation(program, "fragment_color0"), 0);
  EXPECT_EQ(glGetFragDataLocation(program, "fragment_linearDepth"), 1);
  EXPECT_TRUE(shader->linked);
  EXPECT_EQ(Shader::GetCurrentProgram(), shader->program);
}

TEST_F(ShaderTest, SettersSetTheUniformByLocationAndByNameMakingTheProgramCurrent) {
  std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader()));
  // Every uniform contributes to the colour. One that did not could be dropped by the linker and
  // would have no location to set.
  ASSERT_TRUE(shader->CreateFromSource(
      kVertex,
      "uniform float f; uniform float fa[3]; uniform vec2 v2; uniform vec3 v3; uniform vec3 v3a[2];\n"
      "uniform vec4 v4; uniform mat4 m; uniform int i; uniform sampler2D s;\n"
      "out vec4 fragment_color0;\n"
      "void main() { fragment_color0 = vec4(f + fa[0] + fa[1] + fa[2] + v2.x + v3.x + v3a[0].x + v3a[1].x, v4.y,"
      " m[1][0] + float(i), 1.0) + texture2D(s, v2); }\n"));
  const GLuint program = shader->program.Get();
  auto floats = [&](const char* name, int count) {
    // OpenGL writes as many floats as the uniform has, up to 16 for a mat4, whatever count was
    // asked for. The buffer therefore has full size first and is cut down after reading.
    std::vector<GLfloat> values(16, 0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    values.resize(count);
    return values;
  };
  auto integer = [&](const char* name) {
    // A value that no case sets, so a read that fails does not look like a valid result.
    GLint value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
  };
  // The matrix in the engine's column-major storage, not transposed.
  const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Each case sets one uniform in two ways: by location to the expected value, and by name to a
  // different one, so the second call shows as a change. For the matrix the different value is the
  // transpose, which differs because the matrix is not symmetric.
  struct Case {
    const char* name;
    std::function<void(int)> byLocation;
    std::function<void(const std::string&)> byName;
    std::function<std::vector<GLfloat>()> read;
    std::vector<GLfloat> expected;
  };
  Shader& s = *shader;
  const Case cases[] = {
      {"f", [&](int l) { s.SetFloat(l, 1.5f); }, [&](const std::string& n) { s.SetFloat(n, 2.5f); },
       [&] { return floats("f", 1); }, {1.5f}},
      {"fa", [&](int l) { s.SetFloatArray(l, {1, 2, 3}); }, [&](const std::string& n) { s.SetFloatArray(n, {4, 5, 6}); },
       [&] { return std::vector<GLfloat>{floats("fa[0]", 1)[0], floats("fa[1]", 1)[0], floats("fa[2]", 1)[0]}; },
       {1, 2, 3}},
      {"v2", [&](int l) { s.SetFloat2(l, V2(1, 2)); }, [&](const std::string& n) { s.SetFloat2(n, V2(3, 4)); },
       [&] { return floats("v2", 2); }, {1, 2}},
      {"v3", [&](int l) { s.SetFloat3(l, V3(1, 2, 3)); }, [&](const std::string& n) { s.SetFloat3(n, V3(4, 5, 6)); },
       [&] { return floats("v3", 3); }, {1, 2, 3}},
      {"v3a", [&](int l) { s.SetFloat3Array(l, {V3(1, 2, 3), V3(4, 5, 6)}); },
       [&](const std::string& n) { s.SetFloat3Array(n, {V3(7, 8, 9), V3(10, 11, 12)}); },
       [&] {
         // OpenGL reads back one array element at a time, so the two elements are fetched by their
         // own names and joined.
         std::vector<GLfloat> both = floats("v3a[0]", 3), second = floats("v3a[1]", 3);
         both.insert(both.end(), second.begin(), second.end());
         return both;
       },
       {1, 2, 3, 4, 5, 6}},
      {"v4", [&](int l) { s.SetFloat4(l, V4(1, 2, 3, 4)); }, [&](const std::string& n) { s.SetFloat4(n, V4(5, 6, 7, 8)); },
       [&] { return floats("v4", 4); }, {1, 2, 3, 4}},
      {"m", [&](int l) { s.SetMatrix(l, m); }, [&](const std::string& n) { s.SetMatrix(n, Transpose(m)); },
       [&] { return floats("m", 16); }, std::vector<GLfloat>(m.data, m.data + 16)},
      {"i", [&](int l) { s.SetInt(l, 7); }, [&](const std::string& n) { s.SetInt(n, 9); },
       [&] { return std::vector<GLfloat>{static_cast<GLfloat>(integer("i"))}; }, {7}},
  };
  for (const Case& c : cases) {
    const int location = shader->GetLocation(c.name);
    ASSERT_GE(location, 0) << c.name;
    // Unbound before each setter, to show that the setter itself makes the program current.
    Shader::UseFixedFunction();
    c.byLocation(location);
    EXPECT_EQ(Shader::GetCurrentProgram(), shader->program) << c.name;
    EXPECT_EQ(c.read(), c.expected) << c.name << " by location";
    // By name: the same uniform, a second value.
    Shader::UseFixedFunction();
    c.byName(c.name);
    EXPECT_EQ(Shader::GetCurrentProgram(), shader->program) << c.name;
    EXPECT_NE(c.read(), c.expected) << c.name << " by name";
    // Puts the first value back; the check of f right after the loop relies on finding 1.5 again.
    c.byLocation(location);
  }
  EXPECT_EQ(floats("f", 1), std::vector<GLfloat>{1.5f});
  shader->SetFloat("f", 2.5f);
  EXPECT_EQ(floats("f", 1), std::vector<GLfloat>{2.5f});
  // GetVar gives something that can be assigned to, and the assignment sets the uniform.
  shader->GetVar("f") = 3.5f;
  EXPECT_EQ(floats("f", 1), std::vector<GLfloat>{3.5f});
  shader->GetVar("v2") = V2(6, 7);
  EXPECT_EQ(floats("v2", 2), (std::vector<GLfloat>{6, 7}));
  shader->GetVar("absent") = 1.0f; // nothing happens

  // Texture objects of the application: the unit goes to the sampler; each
  // object binds itself with its unit selected (or given), then unit 0 is
  // selected again.
  struct Recorder : Bindable, BindableUnit {
    // Starts at -1, which is no texture unit, so a Bind that was not called shows up in the
    // checks.
    GLint unitSeen = -1;
    int unitGiven = -1;
    void Bind() override { glGetIntegerv(GL_ACTIVE_TEXTURE, &unitSeen); }
    void Bind(int unit) override { unitGiven = unit; }
  };
  Recorder byLocation, byName, withUnit;
  shader->SetBindable(shader->GetLocation("s"), byLocation, 3);
  // The selected unit is an enumerant, GL_TEXTURE0 + 3, while the sampler uniform holds the plain
  // index 3.
  EXPECT_EQ(byLocation.unitSeen, GL_TEXTURE0 + 3);
  EXPECT_EQ(integer("s"), 3);
  shader->SetBindable("s", byName, 5);
  EXPECT_EQ(byName.unitSeen, GL_TEXTURE0 + 5);
  EXPECT_EQ(integer("s"), 5);
  shader->SetBindableUnit("s", withUnit, 2);
  EXPECT_EQ(withUnit.unitGiven, 2);
  EXPECT_EQ(integer("s"), 2);
  GLint active = -1;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  ExpectNoGLError("the setters");
}

TEST_F(ShaderTest, BindAndUseFixedFunctionSkipWhatIsCurrentAlready) {
  std::unique_ptr<Shader> shader(CreateShader());
  ASSERT_TRUE(shader->CreateFromSource(kVertex, FragmentOf("1.0")));
  // Creating from source leaves the new program current, so without this the first Bind would find
  // nothing to do and the count would stay at 0.
  Shader::UseFixedFunction();
  CallCounter calls;
  shader->Bind();
  shader->Bind();
  EXPECT_EQ(CallCounter::uses, 1);
  Shader::UseFixedFunction();
  Shader::UseFixedFunction();
  // One call came from the two binds and one from the two switches back; the second of each was
  // skipped.
  EXPECT_EQ(CallCounter::uses, 2);
  EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
}

TEST_F(ShaderTest, DestroyingTheCurrentShaderLeavesTheFixedFunctionPipelineCurrent) {
  WriteShader("current_vert.jsl", kVertex);
  WriteShader("current_frag.jsl", FragmentOf("0.0, 0.0, 1.0, 1.0"));
  // Holds the cached program through both rounds, so that in the shared round destroying the other
  // shader does not delete it.
  std::unique_ptr<Shader> kept(CreateShader("current_vert.jsl", "current_frag.jsl"));
  for (bool shared : {true, false}) {
    // Shared, the program outlives the destroyed shader; alone, it goes with it.
    std::unique_ptr<Shader> shader(shared ? CreateShader("current_vert.jsl", "current_frag.jsl") : CreateShader());
    if (!shared) {
      ASSERT_TRUE(shader->CreateFromSource(kVertex, FragmentOf("0.0, 0.0, 1.0, 1.0")));
    }
    EXPECT_EQ(Drawn(shader.get()), kBlue);
    shader.reset();
    // Both the engine's record and OpenGL's own state are checked: a deleted program stays current
    // in OpenGL until another one replaces it, so resetting the record alone would not be enough.
    EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << (shared ? "shared" : "alone");
    // Draws red without choosing a pipeline first. If the destroyed shader's blue program were
    // still in use, the pixel would be blue.
    TheRenderer().SetColor(V3(1, 0, 0), 1)->DrawQuad(V2(0, 0), V2(kWindowWidth, kWindowHeight), 0);
    EXPECT_EQ(Pixel(kWindowWidth / 2, kWindowHeight / 2), kRed) << (shared ? "shared" : "alone");
  }
}

TEST_F(ShaderTest, TheRendererGivesAShaderTheMatricesItHas) {
  std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader()));
  // All five matrices go into the product, so the linker keeps every uniform. The resulting
  // position has no meaning, since nothing is drawn with it.
  const std::string allFive =
      "in vec3 vertex_position; uniform mat4 WORLD; uniform mat4 VIEW; uniform mat4 PROJ; uniform mat4 WORLDIT;"
      " uniform mat4 WVP;\n"
      "void main() { gl_Position = (WORLD * VIEW * PROJ * WORLDIT * WVP) * vec4(vertex_position, 1.0); }\n";
  ASSERT_TRUE(shader->CreateFromSource(allFive, FragmentOf("1.0")));
  Renderer& renderer = TheRenderer();
  // Translation, rotation and uneven scale keep the matrices apart from one another and from the
  // identity, so a mix-up shows. They are set before the shader, so choosing the shader has to
  // hand them over.
  renderer.SetWorldMatrix(Matrix::TRS(V3(1, 2, 3), V3(0.1f, 0.2f, 0.3f), V3(1, 2, 1)));
  renderer.SetViewMatrix(Matrix::LookAt(V3(0, 0, -4), V3(0, 0, 0), V3(0, 1, 0)));
  renderer.SetProjMatrix(Matrix::Perspective(1, 1.5f, 0.5f, 50));
  renderer.SetShader(shader.get());
  EXPECT_EQ(Shader::GetCurrentProgram(), shader->program);
  // Points at the renderer's own matrices, so the later rounds compare with what it holds at that
  // moment.
  const std::pair<const char*, const Matrix*> cases[] = {
      {"WORLD", &renderer.GetWorldMatrix()},   {"VIEW", &renderer.GetViewMatrix()},
      {"PROJ", &renderer.GetProjMatrix()},     {"WORLDIT", &renderer.GetWorldITMatrix()},
      {"WVP", &renderer.GetWorldViewProjMatrix()}};
  for (const auto& c : cases) {
    // OpenGL leaves this untouched if the uniform cannot be read, and the identity then fails the
    // comparison.
    Matrix uniform(Matrix::Identity());
    glGetUniformfv(shader->program.Get(), glGetUniformLocation(shader->program.Get(), c.first), uniform.data);
    EXPECT_EQ(uniform, *c.second) << c.first;
  }

  // A shader that takes its program from the cache finds the locations too.
  WriteShader("matrices_vert.jsl", allFive);
  WriteShader("matrices_frag.jsl", FragmentOf("1.0"));
  std::unique_ptr<ShaderImpl> loaded(Load("matrices_vert.jsl", "matrices_frag.jsl"));
  std::unique_ptr<ShaderImpl> cached(Load("matrices_vert.jsl", "matrices_frag.jsl"));
  ASSERT_EQ(cached->program, loaded->program);
  ASSERT_FALSE(cached->linked);
  // The shader that linked the program is never given to the renderer, so the values found in the
  // shared program can only have come through this one.
  renderer.SetShader(cached.get());
  for (const auto& c : cases) {
    Matrix uniform(Matrix::Identity());
    glGetUniformfv(cached->program.Get(), glGetUniformLocation(cached->program.Get(), c.first), uniform.data);
    EXPECT_EQ(uniform, *c.second) << c.first << " of a program from the cache";
  }

  // Released, it holds no program and is given no matrix.
  shader->Release();
  // Setting a uniform while no program is current is an OpenGL error, which the next line would
  // report.
  renderer.SetShader(shader.get());
  ExpectNoGLError("giving matrices to a released shader");

  // A program with one of them gets that one.
  for (const auto& c : cases) {
    // With one uniform per program the other four have no location, so this shows that each matrix
    // is handed over independently of the rest and that the absent ones raise no error.
    std::unique_ptr<ShaderImpl> one(static_cast<ShaderImpl*>(CreateShader()));
    ASSERT_TRUE(one->CreateFromSource(std::string("in vec3 vertex_position; uniform mat4 ") + c.first + ";\n" +
                                          "void main() { gl_Position = " + c.first + " * vec4(vertex_position, 1.0); }\n",
                                      FragmentOf("1.0")));
    renderer.SetShader(one.get());
    Matrix uniform(Matrix::Identity());
    glGetUniformfv(one->program.Get(), glGetUniformLocation(one->program.Get(), c.first), uniform.data);
    EXPECT_EQ(uniform, *c.second) << c.first << " alone";
  }
  ExpectNoGLError("matrices for programs with one of them");
}

} // namespace
