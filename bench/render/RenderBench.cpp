// Prints one table comparing, side by side in one run:
//   - a shader Load of a pair already loaded against the first, uncached
//     load of a pair (compiling, linking and one draw);
//   - GetShader of a new icon whose header is in the shader map against the
//     first GetShader of a new icon (building its shader and one draw), and
//     Icon::Random building its field and header against that first build;
//   - a uniform set by name against by location;
//   - DrawMesh of a static 100,000-triangle mesh against DrawVertices of the
//     same vertices and indices;
//   - Font::GetStringSize of a 40-character string against the graphics
//     library measuring the same text itself;
//   - DrawText against TextBuffer::Draw of the same 40-character label, one
//     a frame;
//   - the strip pass of a cheap shader over a 1024 x 1024 texture against
//     one full-screen quad into it.
// Run it in a folder with the engine's resources.bin (bench/render/run does).

#include <Vex/Font.h>
#include <Vex/GL.h>
#include <Vex/Icon.h>
#include <Vex/IconImpl.h>
#include <Vex/Mesh.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Texture.h>
#include <Vex/Timer.h>
#include <Vex/Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;

namespace {

const char* const kVertex = "vert_notransform.jsl";
const char* const kFragment = "frag_gen_normalmap.jsl";

// Mean seconds per call of `work` over `count` calls; `finish` (waiting for
// the GPU) runs inside the timing, after the last call.
double SecondsEach(int count, const std::function<void()>& work, const std::function<void()>& finish = [] {}) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) work();
  finish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

// Counts the OpenGL uniform lookups made while it lives.
class LookupCounter {
public:
  LookupCounter() : real(glGetUniformLocation) {
    count = 0;
    realLookup = real;
    glGetUniformLocation = &Counted;
  }
  ~LookupCounter() { glGetUniformLocation = real; }
  static inline int count = 0;

private:
  static GLint GLAPIENTRY Counted(GLuint program, const GLchar* name) {
    ++count;
    return realLookup(program, name);
  }
  static inline PFNGLGETUNIFORMLOCATIONPROC realLookup = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC real;
};

// The system's clock, counting its reads: a strip of the strip pass reads it
// twice (reset and elapsed), its timer once more at the start.
struct CountedClock {
  static inline long reads = 0;
  static double Read() {
    ++reads;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The fastest of `rounds` rounds of SecondsEach: other work on the machine
// slows a round, never speeds it up.
double Fastest(int rounds, int count, const std::function<void()>& work, const std::function<void()>& finish) {
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) best = std::min(best, SecondsEach(count, work, finish));
  return best;
}

void Row(const char* what, const char* a, double secondsA, const char* b, double secondsB, const char* target,
         bool met) {
  std::printf("| %s | %s: %.3f us | %s: %.3f us | %.3g | %s: %s |\n", what, a, secondsA * 1e6, b, secondsB * 1e6,
              secondsA / secondsB, target, met ? "met" : "missed");
}

// A grid of quads in normalised device coordinates: 2 * cells^2 triangles.
Mesh* Grid(int cells) {
  Mesh* mesh = new Mesh();
  for (int y = 0; y <= cells; ++y)
    for (int x = 0; x <= cells; ++x)
      mesh->AddVertex(-1 + 2.0f * x / cells, -1 + 2.0f * y / cells, 0, 0, 0, 1, 1.0f * x / cells, 1.0f * y / cells);
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      const uint a = static_cast<uint>(y * (cells + 1) + x);
      mesh->AddQuad(a, a + 1, a + 2 + static_cast<uint>(cells), a + 1 + static_cast<uint>(cells));
    }
  return mesh;
}

} // namespace

int main() {
  ProgramLog::KeepToConsole();
  Window window;
  window.Create(256, 256, "vex-render-bench", true, false);
  Renderer renderer;
  renderer.SetCullMode(CullMode::None);

  std::printf("| compared | A | B | A / B | target |\n|---|---|---|---|---|\n");

  // Shader loads. The first load of the pair compiles both files, links and
  // draws once; while that shader holds the program, loads of the pair come
  // from the cache.
  std::unique_ptr<Shader> held;
  const double uncached = SecondsEach(1, [&] {
    held.reset(CreateShader(kVertex, kFragment));
    renderer.SetShader(held.get())->DrawQuad(V2(-1, -1), V2(1, 1), 0)->Flush();
  });
  const double cached = SecondsEach(10000, [&] { std::unique_ptr<Shader> shader(CreateShader(kVertex, kFragment)); });
  Row("shader Load", "cached pair", cached, "first load (compile, link, one draw)", uncached, "under 1 %",
      cached < uncached / 100);

  // Icons. Ten random icons built for the first time (their headers new to
  // the map, so each compiles and links), drawn once each; then new icons of
  // the same fields, whose headers the map has; then Icon::Random with its
  // header alone, on the CPU.
  std::vector<std::unique_ptr<Icon>> icons;
  const int iconCount = 10;
  const double firstBuild = SecondsEach(iconCount, [&] {
    icons.emplace_back(Icon::Random(static_cast<int>(icons.size()) + 1));
    renderer.SetShader(icons.back()->GetShader())->DrawQuad(V2(-1, -1), V2(1, 1), 0)->Flush();
  });
  int next = 0;
  const double mapped = SecondsEach(10000, [&] {
    IconImpl* built = static_cast<IconImpl*>(icons[static_cast<std::size_t>(next++ % iconCount)].get());
    std::unique_ptr<Icon> icon(CreateIcon(built->density, built->origin, built->du, built->dv));
    icon->GetShader();
  });
  Row("icon GetShader", "a new icon, its header in the map", mapped, "first GetShader (compile, link, one draw)",
      firstBuild, "under 1 %", mapped < firstBuild / 100);
  next = 0;
  const double random = SecondsEach(10000, [&] {
    std::unique_ptr<Icon> icon(Icon::Random(next++ % iconCount + 1));
    static_cast<IconImpl*>(icon.get())->GetHeader();
  });
  Row("Icon::Random (CPU: field and header)", "Random + header", random, "first GetShader", firstBuild,
      "under 1 %", random < firstBuild / 100);

  // Uniforms. The name is found once, then taken from the program's table.
  const int location = held->GetLocation("height");
  const std::string name = "height";
  float value = 0;
  const int sets = 1000000;
  const double byLocation = SecondsEach(sets, [&] { held->SetFloat(location, value += 1); });
  LookupCounter lookups;
  const double byName = SecondsEach(sets, [&] { held->SetFloat(name, value += 1); });
  const std::string target = "no OpenGL lookup after the first (" + std::to_string(LookupCounter::count) + " in " +
                             std::to_string(sets) + ")";
  Row("uniform set", "by name", byName, "by location", byLocation, target.c_str(), LookupCounter::count == 0);

  // A static mesh from its buffers against the same data from client memory.
  std::unique_ptr<Mesh> mesh(Grid(224)); // 100,352 triangles
  BaseVector<Vertex> vertices;
  BaseVector<uint> indices;
  for (uint i = 0; i < mesh->GetVertices(); ++i) vertices.Append((*mesh)[i]);
  for (uint i = 0; i < mesh->GetIndices(); ++i) indices.Append(mesh->GetIndexPointer()[i]);
  std::unique_ptr<Shader> flat(CreateShader());
  flat->CreateFromSource("in vec3 vertex_position; void main() { gl_Position = vec4(vertex_position, 1.0); }",
                         "out vec4 fragment_color0; void main() { fragment_color0 = vec4(1.0); }");
  renderer.SetShader(flat.get());
  renderer.DrawMesh(*mesh)->Flush(); // the upload, once
  // Drawn, and with the rasteriser discarding the triangles: then what is
  // left is what the two differ in, where the vertices come from. Taken in
  // turns, the fastest round of each: other work on the machine slows a
  // round, never speeds it up.
  for (bool discard : {false, true}) {
    if (discard) glEnable(GL_RASTERIZER_DISCARD);
    double meshDraw = 1e9, vertexDraw = 1e9;
    for (int round = 0; round < 5; ++round) {
      meshDraw = std::min(meshDraw, SecondsEach(40, [&] { renderer.DrawMesh(*mesh); }, [&] { renderer.Flush(); }));
      vertexDraw = std::min(vertexDraw, SecondsEach(40, [&] { renderer.DrawVertices(vertices, indices); },
                                                    [&] { renderer.Flush(); }));
    }
    glDisable(GL_RASTERIZER_DISCARD);
    // Rounds of the same draw differ by about a percent here: within 2 % is
    // no slower.
    std::printf("| a static mesh of %u triangles, %s | DrawMesh: %.3f ms | DrawVertices: %.3f ms | %.3g |"
                " no slower (within 2 %%): %s |\n",
                mesh->GetTriangles(), discard ? "vertices only" : "drawn", meshDraw * 1e3, vertexDraw * 1e3,
                meshDraw / vertexDraw, meshDraw <= vertexDraw * 1.02 ? "met" : "missed");
  }

  // Text: measuring, then drawing one label a frame, built each time or
  // prepared once.
  renderer.SetShaderFF();
  Font font("fonts/menus.ttf", 16);
  const std::string label = "Veldra Prototype: press Return to start!"; // 40 characters
  auto libraryMeasure = [&] {
    sf::Text text(label, font, 30);
    text.setCharacterSize(16);
    text.setScale(1, 1);
    text.getGlobalBounds();
  };
  const double engineMeasure =
      Fastest(5, 20000, [&] { font.GetStringSize(label, 1); }, [] {});
  const double ownMeasure = Fastest(5, 20000, libraryMeasure, [] {});
  Row("GetStringSize of 40 characters", "GetStringSize", engineMeasure, "the library measuring it", ownMeasure,
      "no slower (within 10 %)", engineMeasure <= ownMeasure * 1.1);
  TextBuffer buffer(label, font, 1);
  const double drawText = Fastest(5, 2000, [&] {
    renderer.DrawText(font, label, V2(10, 10), 1, V3(1, 1, 1), 1, false);
  }, [&] { renderer.Flush(); });
  const double bufferDraw = Fastest(5, 2000, [&] { buffer.Draw(V2(10, 10), V3(1, 1, 1), 1, false); },
                                    [&] { renderer.Flush(); });
  Row("a 40-character label a frame", "TextBuffer::Draw", bufferDraw, "DrawText", drawText, "at most half",
      bufferDraw <= drawText / 2);
  // What both pay for every draw: the library's own draw of a prepared text
  // between the window's save and restore of its OpenGL states.
  sf::Text prepared(label, font, 30);
  prepared.setCharacterSize(16);
  prepared.setPosition(10, 10);
  const double library = Fastest(5, 2000, [&] {
    window.pushGLStates();
    window.draw(prepared);
    window.popGLStates();
  }, [&] { renderer.Flush(); });
  Row("a 40-character label a frame, what neither leaves out", "TextBuffer::Draw", bufferDraw,
      "the library drawing it prepared", library, "no slower (within 10 %)", bufferDraw <= library * 1.1);

  // The strip pass of a cheap shader over a 1024 x 1024 texture, against one
  // full-screen quad through the same shader into the same texture.
  std::unique_ptr<Shader> cheap(CreateShader());
  cheap->CreateFromSource("in vec3 vertex_position; void main() { gl_Position = vec4(vertex_position, 1.0); }",
                          "out vec4 fragment_color0; void main() { fragment_color0 = vec4(0.25, 0.5, 1.0, 1.0); }");
  Texture canvas;
  canvas.Create(1024, 1024, EasyGL::TextureFormat::RGBA8, EasyGL::PixelFormat::RGBA,
                EasyGL::DataFormat::UnsignedByte, nullptr);
  Timer::SetTimeSource(&CountedClock::Read);
  double pass = 1e9;
  long strips = 0;
  for (int round = 0; round < 5; ++round) {
    CountedClock::reads = 0;
    pass = std::min(pass, SecondsEach(1, [&] { Texture::GenerateFromShader(canvas, cheap.get(), false, 1.0); }));
    strips = (CountedClock::reads - 1) / 2;
  }
  Timer::SetTimeSource(nullptr);
  const double quad = Fastest(5, 1, [&] {
    canvas.Bind(0, 0);
    renderer.SetShader(cheap.get())->DrawQuad(V2(-1, -1), V2(1, 1), 0)->Flush();
    canvas.Unbind();
  }, [] {});
  const std::string stripTarget = "two strips (" + std::to_string(strips) + "), within twice the quad";
  Row("a cheap shader over 1024 x 1024", "strip pass", pass, "one full-screen quad", quad, stripTarget.c_str(),
      strips == 2 && pass <= 2 * quad);
  window.Display();
  return 0;
}
