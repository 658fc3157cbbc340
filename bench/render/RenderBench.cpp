// Prints one table comparing, side by side in one run:
//   - a shader Load of a pair already loaded against the first, uncached
//     load of a pair (compiling, linking and one draw);
//   - a uniform set by name against by location;
//   - DrawMesh of a static 100,000-triangle mesh against DrawVertices of the
//     same vertices and indices.
// Run it in a folder with the engine's resources (bench/render/run does).

#include <Vex/GL.h>
#include <Vex/Mesh.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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
  window.Display();
  return 0;
}
