// Runs one graphical action chosen by the first argument, in a process of its
// own, so that tests can watch how it ends: critical messages, broken
// invariants, their boxes and exit codes. An action that opens a window takes
// the display from the environment and, unless it shows a real box, unsets
// DISPLAY before its failing step, so that the box only writes its line on
// standard error (the window system's connection stays open).

#include "GraphicsSupport.h"
#include "IconProbe.h"
#include "TextureProbe.h"

#include <Vex/Assert.h>
#include <Vex/Camera.h>
#include <Vex/Math.h>
#include <Vex/GL.h>
#include <Vex/Mesh.h>
#include <Vex/MeshRenderer.h>
#include <Vex/Profiler.h>
#include <Vex/Program.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/RendererDetail.h>
#include <Vex/Shader.h>
#include <Vex/ShaderImpl.h>
#include <Vex/Viewport.h>
#include <Vex/Window.h>
#include <Vex/UI/UIMultiLayout.h>
#include <Vex/UI/Widgets.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Vex;

namespace {

// The probe's window, titled so that a test can look for it.
void OpenWindow(Window& window) {
  window.Create(320, 240, "vex-probe-" + std::to_string(static_cast<long>(getpid())), true, false);
}

void HideDisplay() { unsetenv("DISPLAY"); }

// The ways to make OpenGL report each error it can be made to report.
bool ProduceGLError(const std::string& name) {
  if (name == "enum") {
    glEnable(0xFFFF);
  } else if (name == "value") {
    glLineWidth(-1);
  } else if (name == "operation") {
    glEnd();
  } else if (name == "overflow") {
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
    for (GLint i = 0; i <= depth; ++i) glPushMatrix();
  } else if (name == "underflow") {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  } else if (name == "framebuffer") {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    return false;
  }
  return true;
}

// Watches OpenGL calls that delete or unbind objects: one made once the
// window is gone (closed or destroyed) is reported on standard output.
PFNGLDELETEPROGRAMPROC gRealDeleteProgram;
PFNGLDELETESHADERPROC gRealDeleteShader;
PFNGLDELETEBUFFERSPROC gRealDeleteBuffers;
PFNGLUSEPROGRAMPROC gRealUseProgram;
bool WindowGone(const char* call) {
  if (GetWindow() && GetWindow()->isOpen()) return false;
  std::printf("OpenGL called after the window closed: %s\n", call);
  std::fflush(stdout);
  return true;
}
void GLAPIENTRY WatchedDeleteProgram(GLuint program) {
  if (!WindowGone("glDeleteProgram")) gRealDeleteProgram(program);
}
void GLAPIENTRY WatchedDeleteShader(GLuint shader) {
  if (!WindowGone("glDeleteShader")) gRealDeleteShader(shader);
}
void GLAPIENTRY WatchedDeleteBuffers(GLsizei count, const GLuint* buffers) {
  if (!WindowGone("glDeleteBuffers")) gRealDeleteBuffers(count, buffers);
}
void GLAPIENTRY WatchedUseProgram(GLuint program) {
  if (!WindowGone("glUseProgram")) gRealUseProgram(program);
}
void WatchDeletions() {
  gRealDeleteProgram = glDeleteProgram;
  gRealDeleteShader = glDeleteShader;
  gRealDeleteBuffers = glDeleteBuffers;
  gRealUseProgram = glUseProgram;
  glDeleteProgram = WatchedDeleteProgram;
  glDeleteShader = WatchedDeleteShader;
  glDeleteBuffers = WatchedDeleteBuffers;
  glUseProgram = WatchedUseProgram;
}

// Objects that live until the process ends, as an interface's shared
// resources do.
std::unique_ptr<Shader> gStaticShader;
std::unique_ptr<Mesh> gStaticMesh;

// A program that never runs a frame.
class ProbeProgram : public Program {
public:
  void OnUpdate() override {}
};

int Run(const std::string& action, int argc, char** argv) {
  const std::string argument = argc > 2 ? argv[2] : "";
  if (action == "critical-after-window") {
    {
      Window window;
      OpenWindow(window);
    }
    HideDisplay();
    ProgramLog::Critical("after the window");
  }
  if (action == "get-program") {
    HideDisplay();
    GetProgram();
  }
  if (action == "get-program-after-destroyed") {
    { ProbeProgram program; }
    HideDisplay();
    GetProgram();
  }
  if (action == "program-icon-missing") {
    // A program whose icon is not among the resources.
    struct MissingIcon : ProbeProgram {
      void OnInitialize() override {
        Renderer renderer;
        HideDisplay();
        SetIcon("no-such-icon.png");
      }
    } program;
    program.Start();
  }
  if (action == "program-segv") {
    // A program installs the crash signal handlers.
    ProbeProgram program;
    GetProfiler()->BeginSection("Main Loop");
    HideDisplay();
    std::raise(SIGSEGV);
  }
  Window window;

  // --- The interface
  if (action == "profiler-report") {
    // profiler-report widget|none: a report with a screen frame active, after
    // a drawing widget was made or before any was.
    OpenWindow(window);
    Renderer renderer;
    UIMultiLayout* frame = CreateUIMultiLayout()->Push();
    if (argument == "widget") delete CreateUILabel("made", 1, false);
    GetProfiler()->Start();
    GetProfiler()->Report();
    std::printf("panels %u\n", frame->GetLeft()->GetChildren());
    delete frame->GetRoot();
    return 0;
  }

  if (action == "widget-empty-generic") {
    // widget-empty-generic arrow|bar|colour-puck|icon|render-frame: a drawing
    // widget whose generic is empty, painted once
    OpenWindow(window);
    Renderer renderer;
    UIWidget* widget = nullptr;
    if (argument == "arrow") widget = CreateUIArrow(Generic<V2>());
    if (argument == "bar") widget = CreateUIBar(Generic<float>(), 0);
    if (argument == "colour-puck") widget = CreateUIColorPuck(Generic<V3>());
    if (argument == "icon") widget = CreateUIIcon(Generic<Icon*>(), 0.0f, 0);
    if (argument == "render-frame") widget = CreateUIRenderFrame(Generic<void>());
    if (!widget) return 2;
    HideDisplay();
    UIState state;
    widget->drawable->handler->Draw(widget, state, UIDrawInfo{V2(0, 0), V2(50, 50), V3(1, 1, 1), 1});
    std::printf("painted\n");
    delete widget;
    return 0;
  }

  // --- Start-up checks
  if (action == "renderer") {
    // renderer: a window, then a renderer (MESA_GL_VERSION_OVERRIDE may take 3.0 away)
    OpenWindow(window);
    HideDisplay();
    Renderer renderer;
    std::printf("renderer started\n");
    return 0;
  }
  if (action == "renderer-without-window") {
    HideDisplay();
    Renderer renderer;
    return 0;
  }
  if (action == "missing-function") {
    // missing-function NAME[,NAME...]: the start-up check with those reported missing
    OpenWindow(window);
    Renderer renderer;
    std::vector<RequiredFunction> functions = RequiredFunctions();
    for (RequiredFunction& function : functions)
      if (("," + argument + ",").find(std::string(",") + function.name + ",") != std::string::npos) function.loaded = false;
    HideDisplay();
    CheckOpenGLSupport(true, true, functions);
    std::printf("all present\n");
    return 0;
  }
  if (action == "critical-box") {
    // critical-box TITLE: a critical message with the window (so titled) open
    // and the display kept: the real box
    window.Create(320, 240, argument, true, false);
    Renderer renderer;
    window.Display();
    std::printf("window open\n");
    std::fflush(stdout);
    ProgramLog::Critical("The probe gives up");
  }

  // --- OpenGL errors
  if (action == "gl-error") {
    // gl-error KIND: makes OpenGL report the error, then checks
    OpenWindow(window);
    Renderer renderer;
    HideDisplay();
    if (!ProduceGLError(argument)) return 2;
    CheckGLError("probe " + argument);
    std::printf("no error\n");
    return 0;
  }
  // --- Stacks
  if (action == "renderer-get-empty") {
    HideDisplay();
    GetRenderer();
  }
  if (action == "renderer-pop-empty" || action == "renderer-push-full" || action == "scissor-pop-empty" ||
      action == "scissor-push-full") {
    OpenWindow(window);
    Renderer renderer; // the first: on the stack
    HideDisplay();
    if (action == "renderer-pop-empty") renderer.PopActive()->PopActive();
    for (int i = 0; action == "renderer-push-full" && i < 100; ++i) renderer.PushActive();
    if (action == "scissor-pop-empty") renderer.PushScissorOff()->PopScissor()->PopScissor();
    for (int i = 0; action == "scissor-push-full" && i < 101; ++i) renderer.PushScissorOn(V2(0, 0), V2(1, 1));
    std::printf("no failure\n");
    return 0;
  }

  if (action.compare(0, 9, "viewport-") == 0) {
    HideDisplay();
    // The window's viewport is the stack's bottom.
    Viewport other(false);
    if (action == "viewport-push-full") {
      for (int i = 0; i < 100; ++i) other.PushActive();
    } else if (action == "viewport-pop-empty") {
      window.viewport.PopActive();
      window.viewport.PopActive();
    } else if (action == "viewport-pop-not-top") {
      other.PushActive();
      window.viewport.PopActive();
    }
    std::printf("no failure\n");
    return 0;
  }
  if (action.compare(0, 7, "camera-") == 0) {
    // Those that apply a camera need the renderer.
    OpenWindow(window);
    Renderer renderer;
    HideDisplay();
    const float bad = argument == "nan" ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    std::unique_ptr<Camera> camera(CreateCamera()), other(CreateCamera());
    if (action == "camera-top-empty") {
      GetCameraSafe();
    } else if (action == "camera-push-full") {
      for (int i = 0; i < 101; ++i) camera->Push();
    } else if (action == "camera-pop-empty") {
      camera->Pop();
    } else if (action == "camera-pop-not-top") {
      camera->Push();
      other->Push();
      camera->Pop();
    } else if (action == "camera-position") {
      camera->Position().y = bad;
    } else if (action == "camera-lookat") {
      camera->LookAt().x = bad;
    } else if (action == "camera-up") {
      camera->Up().z = bad;
    } else if (action == "camera-flat-viewport") {
      window.viewport.size = V2(100, 0); // the stack's bottom
    } else if (action == "camera-look-nowhere") {
      camera->LookAt() = camera->GetPosition();
      camera->GetLook();
    }
    camera->Apply();
    std::printf("no failure\n");
    return 0;
  }

  // --- Meshes and shaders
  if (action == "mesh-outlives-renderer") {
    OpenWindow(window);
    Mesh* mesh = new Mesh();
    mesh->AddVertex(0, 0, 0);
    mesh->AddVertex(1, 0, 0);
    mesh->AddVertex(0, 1, 0);
    mesh->AddTriangle(0, 1, 2);
    Renderer* renderer = new Renderer();
    renderer->DrawMesh(*mesh);
    delete renderer;
    std::printf("registered after the renderer: %s\n", GetMeshRenderer() ? "some" : "none");
    delete mesh;
    std::printf("mesh destroyed\n");
    return 0;
  }

  if (action == "shader-load" && argc > 3) {
    // shader-load VERTEX FRAGMENT: loads the pair, then prints its program and
    // what is left on standard input
    OpenWindow(window);
    Renderer renderer;
    HideDisplay();
    std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader(argv[2], argv[3])));
    std::printf("program %u\n", shader->program.Get());
    std::string rest;
    for (int c; (c = std::getchar()) != EOF;) rest += static_cast<char>(c);
    std::printf("left on input <%s>\n", rest.c_str());
    return 0;
  }
  if (action.compare(0, 7, "shader-") == 0) {
    OpenWindow(window);
    Renderer renderer;
    HideDisplay();
    std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader()));
    GLint attributes = 0, drawBuffers = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    if (action == "shader-bind-attribute-beyond") shader->BindAttribute(static_cast<uint>(attributes), "beyond");
    if (action == "shader-bind-output-beyond") shader->BindOutput(static_cast<uint>(drawBuffers), "beyond");
    // Handles that no load counted.
    if (action == "shader-release-unknown-shader") shader->vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (action == "shader-release-unknown-program") shader->program = EasyGL::Program(glCreateProgram());
    shader->Release();
    std::printf("no failure\n");
    return 0;
  }
  if (action == "static-objects") {
    // static-objects critical|assert|exit: a shader and a mesh with buffers
    // that live until the process ends, then the end
    OpenWindow(window);
    Renderer renderer;
    WatchDeletions();
    gStaticShader.reset(CreateShader("vert_notransform.jsl", "frag_gen_normalmap.jsl"));
    gStaticShader->Bind();
    gStaticMesh.reset(new Mesh());
    gStaticMesh->AddVertex(0, 0, 0);
    gStaticMesh->AddVertex(1, 0, 0);
    gStaticMesh->AddVertex(0, 1, 0);
    gStaticMesh->AddTriangle(0, 1, 2);
    renderer.DrawMesh(*gStaticMesh);
    const bool ready = Shader::GetCurrentProgram().Get() != 0 && gStaticMesh->vertexBuffer != 0;
    std::printf("shader and mesh %s\n", ready ? "ready" : "missing");
    std::fflush(stdout);
    HideDisplay();
    if (argument == "critical") ProgramLog::Critical("static objects");
    if (argument == "assert") VEX_ASSERT_FAILURE("tests/graphics/graphics_probe", 1, "static objects");
    return 0;
  }

  if (VexTest::RunTextureAction(action, argument, window)) return 0;
  if (VexTest::RunIconAction(action, window)) return 0;

  std::fprintf(stderr, "graphics_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  // A box shown by mistake would wait for a click for ever.
  alarm(60);
  VexTest::KeepGLDriverLoaded();
  if (argc < 2) {
    std::fprintf(stderr, "usage: graphics_probe ACTION [ARG...]\n");
    return 2;
  }
  return Run(argv[1], argc, argv);
}
