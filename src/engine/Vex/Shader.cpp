/*
 * Builds OpenGL programs from a vertex and a fragment source, shares them between shaders and sets
 * their uniforms. Load takes a linked program from the cache by its two file names, or else
 * gathers cached stages and preprocessed file text for CreateFromSource, which compiles, links and
 * takes the references. A uniform set by name passes through GetLocation to the overload taking a
 * location, which makes the program current before it writes. The reference counts, the caches and
 * the record of the current program are one shared state. Release gives the references back, and
 * the last one removes the OpenGL object together with its cache entries.
 */
#include <Vex/Shader.h>

#include <Vex/Assert.h>
#include <Vex/GL.h>
#include <Vex/OS.h>
#include <Vex/Platform/Platform.h>
#include <Vex/ProgramLog.h>
#include <Vex/ShaderImpl.h>
#include <Vex/ShaderSource.h>
#include <Vex/Texture.h>

#include <map>
#include <set>

namespace Vex {
namespace {

// SetFloat3Array passes the address of the first x and lets OpenGL read on from there, so two V3
// must be exactly six consecutive floats. Padding in V3 would shift the elements after the first.
static_assert(sizeof(V3) == 3 * sizeof(float), "V3 arrays go to OpenGL as packed floats");

// GLSL wants the version directive ahead of any other code, so Compile puts this line before the
// source, and before any header that LoadWithHeaders has prepended.
const char* const kVersionLine = "#version 150\n";

// Shared by every shader. Never destroyed: a shader that lives until the
// process ends still finds it (and deletes nothing once the window is gone).
struct Caches {
  // Counts the shaders that hold a stage they passed through CreateFromSource. A shader served
  // from programCache counts in programRefCount alone and holds no stages.
  std::map<uint, int> shaderRefCount;
  std::map<EasyGL::Program, int> programRefCount;
  // The three name caches hold no references. An entry goes when the last holder releases its
  // object or when ClearCache drops it, so the object behind an entry can be younger than other
  // objects loaded under the same name.
  std::map<std::string, uint> vertexCache;
  std::map<std::string, uint> fragmentCache;
  std::map<std::string, EasyGL::Program> programCache; // vertex name + "?" + fragment name
  // Uniform locations already found, for each program. Names that were not found are not stored
  // here.
  std::map<EasyGL::Program, std::map<std::string, int>> locations;
  // The full texts of the missing-uniform warnings already logged, so that a setter called every
  // frame warns once.
  std::set<std::string> warned;
  EasyGL::Program current; // 0: the fixed-function pipeline
};
Caches& Global() {
  static Caches* caches = new Caches();
  return *caches;
}

// Load and ClearCache must build the same key. The separator keeps pairs apart that would
// otherwise join to one text: "ab" with "c" gives "ab?c", while "a" with "bc" gives "a?bc".
std::string ProgramKey(const std::string& vertexName, const std::string& fragmentName) {
  return vertexName + "?" + fragmentName;
}

// Each line of the text as a message line, numbered from 0.
void LogNumbered(const std::string& text) {
  std::vector<std::string> lines;
  StringSplit(text, lines, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) ProgramLog::Message(std::to_string(i) + "   " + lines[i]);
}

// A shader's or a program's information log, without its last line end.
typedef void(GLAPIENTRY* GetParameter)(GLuint, GLenum, GLint*);
// The shader and the program queries have the same signatures, so InfoLog serves both when given
// the matching pair of functions.
typedef void(GLAPIENTRY* GetInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
std::string InfoLog(GLuint object, GetParameter getParameter, GetInfoLog getInfoLog) {
  GLint length = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &length);
  // The length OpenGL reports includes the terminating zero, so 1 means an empty log.
  if (length <= 1) return std::string();
  std::string log(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  getInfoLog(object, length, &written, &log[0]);
  // The written count leaves the terminator out, so this cuts it off. For the log "bad" plus a
  // line feed, length is 4 and written is 3, and the loop below then leaves "bad".
  log.resize(static_cast<std::size_t>(written));
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
  return log;
}

// Compiles the source after the version line. A failure is logged with the
// numbered source, and then waits for one character on standard input so
// that the log can be read before the program goes on.
bool Compile(GLuint shader, const std::string& source, const std::string& kind) {
  const std::string text = kVersionLine + source;
  const GLchar* pointer = text.c_str();
  glShaderSource(shader, 1, &pointer, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return true;

  ProgramLog::Error("Failed to compile " + kind + " shader.");
  const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  if (!log.empty()) {
    ProgramLog::Message("Compiler Log:");
    ProgramLog::Message(log);
  }
  LogNumbered(text);
  Platform::ReadInputCharacter();
  return false;
}

// Gives back one reference to a stage; 0 stands for no stage and is ignored. With two programs
// built on one cached vertex stage the count is 2, so the first release only lowers it and the
// second deletes the stage. A program linked from the stage goes on working, since OpenGL keeps an
// attached shader until it is detached.
void ReleaseShaderObject(uint shader) {
  if (shader == 0) return;
  Caches& caches = Global();
  if (!(caches.shaderRefCount[shader] > 0))
    VEX_ASSERT_FAILURE("src/engine/Vex/Shader", 79, "shaderRefCount[shader] > 0");
  if (--caches.shaderRefCount[shader] > 0) return;
  caches.shaderRefCount.erase(shader);
  // The name is not known here, so the entries are found by handle. An entry left behind would let
  // Load attach a deleted stage, while an entry that a reload has since filled with another handle
  // stays.
  for (std::map<std::string, uint>* cache : {&caches.vertexCache, &caches.fragmentCache})
    for (auto entry = cache->begin(); entry != cache->end();)
      entry = entry->second == shader ? cache->erase(entry) : std::next(entry);
  if (HasOpenGLContext()) glDeleteShader(shader);
}

// Gives back one reference to a program; the last one clears its records and deletes it. The check
// for the current program matters to Reload, which releases without the step that the destructor
// takes first.
void ReleaseProgram(EasyGL::Program program) {
  if (program.Get() == 0) return;
  Caches& caches = Global();
  if (!(caches.programRefCount[program] > 0))
    VEX_ASSERT_FAILURE("src/engine/Vex/Shader", 99, "programRefCount[program] > 0");
  if (--caches.programRefCount[program] > 0) return;
  caches.programRefCount.erase(program);
  for (auto entry = caches.programCache.begin(); entry != caches.programCache.end();)
    entry = entry->second == program ? caches.programCache.erase(entry) : std::next(entry);
  // OpenGL may give the number of a deleted program to a new one, which would then be served the
  // old program's locations.
  caches.locations.erase(program);
  // Without a context there is nothing left to delete, so only the records above are updated.
  if (!HasOpenGLContext()) return;
  // A deleted program that is still current would go on drawing.
  if (caches.current == program) Shader::UseFixedFunction();
  glDeleteProgram(program.Get());
}

// Resolves the name and calls the setter that takes a location; a missing uniform is skipped after
// GetLocation's warning. Callers spell out Value because the setters are overloaded: it must match
// the parameter type exactly, as in const V2&, to select the overload.
template <class Value>
void SetByName(ShaderImpl& shader, const std::string& name, void (ShaderImpl::*setter)(int, Value), Value value) {
  const int location = shader.GetLocation(name);
  if (location >= 0) (shader.*setter)(location, value);
}

template <class Object>
void SetObjectByName(ShaderImpl& shader, const std::string& name, void (ShaderImpl::*setter)(int, Object&, int),
                     Object& object, int unit) {
  const int location = shader.GetLocation(name);
  if (location >= 0) (shader.*setter)(location, object, unit);
}

// The inputs and outputs every program has.
struct FixedBinding {
  uint index;
  const char* name;
};
// Vertex data must be supplied under these indices. CreateFromSource binds them before linking,
// since such a binding takes effect only at a link; a name that the source does not declare is no
// error.
const FixedBinding kAttributes[] = {
    {0, "vertex_position"}, {1, "vertex_normal"}, {2, "vertex_uv"}, {3, "vertex_color"}};
const FixedBinding kOutputs[] = {{0, "fragment_color0"}, {1, "fragment_linearDepth"}};

} // namespace

Bindable::~Bindable() = default;
BindableUnit::~BindableUnit() = default;

ShaderVar& ShaderVar::operator=(float value) {
  shader->SetFloat(name, value);
  return *this;
}
ShaderVar& ShaderVar::operator=(int value) {
  shader->SetInt(name, value);
  return *this;
}
ShaderVar& ShaderVar::operator=(const V2& value) {
  shader->SetFloat2(name, value);
  return *this;
}
ShaderVar& ShaderVar::operator=(const V3& value) {
  shader->SetFloat3(name, value);
  return *this;
}
ShaderVar& ShaderVar::operator=(const V4& value) {
  shader->SetFloat4(name, value);
  return *this;
}
ShaderVar& ShaderVar::operator=(const Matrix& value) {
  shader->SetMatrix(name, value);
  return *this;
}
// Uses texture unit 0. A shader that samples several textures at once gives the others their own
// units through SetTexture.
ShaderVar& ShaderVar::operator=(const Texture& texture) {
  shader->SetTexture(name, texture, 0);
  return *this;
}

Shader::~Shader() = default;

Shader* CreateShader() { return new ShaderImpl(); }

// The caller owns the result. It is never null for a failed load: the failure is only logged, and
// the shader then holds no program.
Shader* CreateShader(const std::string& vertexName, const std::string& fragmentName) {
  Shader* shader = new ShaderImpl();
  shader->Load(vertexName, fragmentName);
  return shader;
}

Shader* CreateShader(const std::string& vertexName, const std::string& fragmentName, const std::string& vertexHeader,
                     const std::string& fragmentHeader) {
  Shader* shader = new ShaderImpl();
  shader->LoadWithHeaders(vertexName, fragmentName, vertexHeader, fragmentHeader);
  return shader;
}

// Drops the names only; reference counts and OpenGL objects stay as they are. Shaders already
// holding the objects keep them, and the next Load of these names reads and compiles the files
// again.
void Shader::ClearCache(const std::string& vertexName, const std::string& fragmentName) {
  Caches& caches = Global();
  caches.vertexCache.erase(vertexName);
  caches.fragmentCache.erase(fragmentName);
  caches.programCache.erase(ProgramKey(vertexName, fragmentName));
}

// Returns to the fixed-function pipeline, and does nothing when the record says it is already in
// use. The record is trusted over OpenGL, so a glUseProgram call made around Bind and this method
// would leave it wrong.
void Shader::UseFixedFunction() {
  Caches& caches = Global();
  if (caches.current.Get() == 0) return;
  glUseProgram(0);
  caches.current = EasyGL::Program(0);
}

EasyGL::Program Shader::GetCurrentProgram() { return Global().current; }

ShaderImpl::~ShaderImpl() {
  // The record must not name a program that may be deleted below. OpenGL is
  // told too while the window is open: otherwise the program would go on
  // drawing what is meant for the fixed-function pipeline.
  Caches& caches = Global();
  if (program.Get() != 0 && caches.current == program) {
    if (HasOpenGLContext()) glUseProgram(0);
    caches.current = EasyGL::Program(0);
  }
  Release();
}

ShaderVar ShaderImpl::GetVar(const char* name) { return ShaderVar{name, this}; }

// Compiles each stage whose source is not empty and links it with the stages already in
// vertexShader and fragmentShader. An empty source therefore means that the stage held now, if
// there is one, is used as it is.
bool ShaderImpl::CreateFromSource(const std::string& vertexSource, const std::string& fragmentSource) {
  // Objects made here hold no reference until the link succeeds; on any
  // failure they are deleted and the shader is left holding nothing.
  const uint heldVertex = vertexShader, heldFragment = fragmentShader;
  // Only stages created in this call differ from the held handles and are deleted; a cached stage
  // belongs to other shaders as well. The handles become 0 so that a later Release does not give
  // back references that were never taken.
  auto fail = [&]() {
    if (vertexShader != heldVertex) glDeleteShader(vertexShader);
    if (fragmentShader != heldFragment) glDeleteShader(fragmentShader);
    if (program.Get() != 0) glDeleteProgram(program.Get());
    vertexShader = fragmentShader = 0;
    program = EasyGL::Program(0);
    return false;
  };
  if (!vertexSource.empty()) {
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (!Compile(vertexShader, vertexSource, "vertex")) return fail();
  }
  if (!fragmentSource.empty()) {
    fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!Compile(fragmentShader, fragmentSource, "fragment")) return fail();
  }

  program = EasyGL::Program(glCreateProgram());
  if (vertexShader) glAttachShader(program.Get(), vertexShader);
  if (fragmentShader) glAttachShader(program.Get(), fragmentShader);
  for (const FixedBinding& binding : kAttributes) BindAttribute(binding.index, binding.name);
  for (const FixedBinding& binding : kOutputs) BindOutput(binding.index, binding.name);
  glLinkProgram(program.Get());
  GLint linkedOk = GL_FALSE;
  glGetProgramiv(program.Get(), GL_LINK_STATUS, &linkedOk);
  if (linkedOk != GL_TRUE) {
    ProgramLog::Error("Failed to link program.");
    ProgramLog::Error(InfoLog(program.Get(), glGetProgramiv, glGetProgramInfoLog));
    LogNumbered(vertexSource);
    LogNumbered(fragmentSource);
    return fail();
  }

  // With the record at 0, Bind cannot mistake the new program for the current one and is sure to
  // call glUseProgram.
  UseFixedFunction();
  Bind();
  LookUpMatrixLocations();
  Caches& caches = Global();
  // The references are counted only now that nothing can fail any more; Release gives back one for
  // each handle that is not 0.
  if (vertexShader) ++caches.shaderRefCount[vertexShader];
  if (fragmentShader) ++caches.shaderRefCount[fragmentShader];
  ++caches.programRefCount[program];
  linked = true;
  return true;
}

// Asks OpenGL directly instead of through GetLocation, so a program without some of these matrices
// causes no warning. Its location is then -1, which SetMatrices skips.
void ShaderImpl::LookUpMatrixLocations() {
  const GLuint name = program.Get();
  worldLocation = glGetUniformLocation(name, "WORLD");
  viewLocation = glGetUniformLocation(name, "VIEW");
  projLocation = glGetUniformLocation(name, "PROJ");
  worldITLocation = glGetUniformLocation(name, "WORLDIT");
  wvpLocation = glGetUniformLocation(name, "WVP");
}

void ShaderImpl::BindAttribute(uint index, const std::string& name) {
  // CreateFromSource calls this before the link, when the program cannot yet be made current.
  if (linked) Bind();
  GLint limit = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limit);
  if (!(static_cast<GLint>(index) < limit))
    VEX_ASSERT_FAILURE("src/engine/Vex/Shader", 208, "attribIndex < GL_MAX_VERTEX_ATTRIBS");
  glBindAttribLocation(program.Get(), index, name.c_str());
}

void ShaderImpl::BindOutput(uint index, const std::string& name) {
  if (linked) Bind();
  GLint limit = 0;
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limit);
  if (!(static_cast<GLint>(index) < limit))
    VEX_ASSERT_FAILURE("src/engine/Vex/Shader", 215, "bufferIndex < GL_MAX_DRAW_BUFFERS");
  glBindFragDataLocation(program.Get(), index, name.c_str());
}

void ShaderImpl::SetMatrices(const Matrix& world, const Matrix& view, const Matrix& proj, const Matrix& worldIT,
                             const Matrix& wvp) {
  if (worldLocation >= 0) SetMatrix(worldLocation, world);
  if (viewLocation >= 0) SetMatrix(viewLocation, view);
  if (projLocation >= 0) SetMatrix(projLocation, proj);
  if (worldITLocation >= 0) SetMatrix(worldITLocation, worldIT);
  if (wvpLocation >= 0) SetMatrix(wvpLocation, wvp);
}

// Gives back what the shader holds and returns it to the empty state. Handles of 0 are skipped, so
// a second call changes nothing.
void ShaderImpl::Release() {
  ReleaseShaderObject(vertexShader);
  ReleaseShaderObject(fragmentShader);
  ReleaseProgram(program);
  vertexShader = fragmentShader = 0;
  program = EasyGL::Program(0);
  worldLocation = viewLocation = projLocation = worldITLocation = wvpLocation = -1;
  // Holding no program, it has linked none: the next program made for it
  // must not be made current before it is linked.
  linked = false;
}

// Returns the location of a uniform in this shader's program, or -1 after a warning. A missing
// name is looked up again at each call, but the same warning text is logged once; another pair of
// shader files warns separately.
int ShaderImpl::GetLocation(const std::string& name) {
  Caches& caches = Global();
  std::map<std::string, int>& table = caches.locations[program];
  const auto found = table.find(name);
  if (found != table.end()) return found->second;
  // A shader without a program has no uniforms (and OpenGL is not asked).
  const int location = program.Get() != 0 ? glGetUniformLocation(program.Get(), name.c_str()) : -1;
  if (location >= 0) {
    table[name] = location;
    return location;
  }
  const std::string warning = "Missing <" + name + "> in <" + vertexName + "," + fragmentName + ">";
  if (caches.warned.insert(warning).second) ProgramLog::Warning(warning);
  return -1;
}

void ShaderImpl::Load(const std::string& vertexName_, const std::string& fragmentName_) {
  vertexName = vertexName_;
  fragmentName = fragmentName_;
  Caches& caches = Global();
  const std::string key = ProgramKey(vertexName, fragmentName);
  const auto cachedProgram = caches.programCache.find(key);
  if (cachedProgram != caches.programCache.end()) {
    // The program is shared, so uniform values set through one holder are seen by the others too.
    // The stage handles are not taken over, because the linked program does not need them.
    program = cachedProgram->second;
    ++caches.programRefCount[program];
    LookUpMatrixLocations();
    return;
  }

  // A cached stage is reused: its source stays empty and CreateFromSource
  // keeps the handle.
  uint cachedVertex = 0, cachedFragment = 0;
  std::string vertexSource, fragmentSource;
  const auto vertexEntry = caches.vertexCache.find(vertexName);
  if (vertexEntry != caches.vertexCache.end()) {
    cachedVertex = vertexEntry->second;
  } else {
    const std::string text = ReadShaderFile(vertexName);
    // An empty file counts as one that could not be read.
    if (text.empty()) {
      ProgramLog::Error("Could not open vertex shader <" + vertexName + ">");
      return;
    }
    vertexSource = PreprocessShaderFile(vertexName, text);
  }
  const auto fragmentEntry = caches.fragmentCache.find(fragmentName);
  if (fragmentEntry != caches.fragmentCache.end()) {
    cachedFragment = fragmentEntry->second;
  } else {
    const std::string text = ReadShaderFile(fragmentName);
    if (text.empty()) {
      ProgramLog::Error("Could not open fragment shader <" + fragmentName + ">");
      return;
    }
    fragmentSource = PreprocessShaderFile(fragmentName, text);
  }

  // The handles are stored only once both stages are at hand. Stored earlier, a missing fragment
  // file would leave a vertex handle without a counted reference, and Release would take one that
  // belongs to another shader.
  vertexShader = cachedVertex;
  fragmentShader = cachedFragment;
  if (!CreateFromSource(vertexSource, fragmentSource)) {
    ProgramLog::Error("Failed to create shader <" + vertexName + ", " + fragmentName + ">");
    return;
  }
  // Reused stages are in the cache already, so only a stage compiled just now is entered.
  if (!cachedVertex) caches.vertexCache[vertexName] = vertexShader;
  if (!cachedFragment) caches.fragmentCache[fragmentName] = fragmentShader;
  caches.programCache[key] = program;
}

// Builds both stages anew and enters nothing in the name caches: the keys hold file names only, so
// a shader with other headers would be given this program. The references are still counted by
// CreateFromSource.
void ShaderImpl::LoadWithHeaders(const std::string& vertexFile, const std::string& fragmentFile,
                                 const std::string& vertexHeader, const std::string& fragmentHeader) {
  const std::string vertexText = ReadShaderFile(vertexFile);
  if (vertexText.empty()) {
    ProgramLog::Error("Could not open vertex shader <" + vertexFile + ">");
    return;
  }
  const std::string fragmentText = ReadShaderFile(fragmentFile);
  if (fragmentText.empty()) {
    ProgramLog::Error("Could not open fragment shader <" + fragmentFile + ">");
    return;
  }
  if (!CreateFromSource(vertexHeader + "\n" + PreprocessShaderFile(vertexFile, vertexText),
                        fragmentHeader + "\n" + PreprocessShaderFile(fragmentFile, fragmentText)))
    ProgramLog::Error("Failed to create shader <" + vertexFile + ", " + fragmentFile + ">");
}

// ClearCache is needed although Release may have removed the entries: while another shader holds
// the program they remain, and Load would return the same program. That other shader keeps the old
// one. If the files no longer compile, this shader ends up without a program.
void ShaderImpl::Reload() {
  Release();
  ClearCache(vertexName, fragmentName);
  Load(vertexName, fragmentName);
}

void ShaderImpl::SetBindable(int location, Bindable& object, int unit) {
  Bind();
  // A sampler uniform takes the number of a texture unit, not a texture. For unit 2 the uniform is
  // 2 and the object binds while GL_TEXTURE0 + 2 is active; afterwards unit 0 is active again for
  // code that binds without choosing a unit.
  glUniform1i(location, unit);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  object.Bind();
  glActiveTexture(GL_TEXTURE0);
}
void ShaderImpl::SetBindable(const std::string& name, Bindable& object, int unit) {
  SetObjectByName<Bindable>(*this, name, &ShaderImpl::SetBindable, object, unit);
}

void ShaderImpl::SetFloat(int location, float value) {
  Bind();
  glUniform1f(location, value);
}
void ShaderImpl::SetFloat(const std::string& name, float value) {
  SetByName<float>(*this, name, &ShaderImpl::SetFloat, value);
}

void ShaderImpl::SetFloatArray(int location, const std::vector<float>& values) {
  Bind();
  glUniform1fv(location, static_cast<GLsizei>(values.size()), values.data());
}
void ShaderImpl::SetFloatArray(const std::string& name, const std::vector<float>& values) {
  SetByName<const std::vector<float>&>(*this, name, &ShaderImpl::SetFloatArray, values);
}

void ShaderImpl::SetFloat2(int location, const V2& value) {
  Bind();
  glUniform2f(location, value.x, value.y);
}
void ShaderImpl::SetFloat2(const std::string& name, const V2& value) {
  SetByName<const V2&>(*this, name, &ShaderImpl::SetFloat2, value);
}

void ShaderImpl::SetFloat3(int location, const V3& value) {
  Bind();
  glUniform3f(location, value.x, value.y, value.z);
}
void ShaderImpl::SetFloat3(const std::string& name, const V3& value) {
  SetByName<const V3&>(*this, name, &ShaderImpl::SetFloat3, value);
}

void ShaderImpl::SetFloat3Array(int location, const std::vector<V3>& values) {
  Bind();
  // An empty vector has no element 0 to point to, so null goes with the count of 0. The count is
  // in vectors, not floats.
  glUniform3fv(location, static_cast<GLsizei>(values.size()), values.empty() ? nullptr : &values[0].x);
}
void ShaderImpl::SetFloat3Array(const std::string& name, const std::vector<V3>& values) {
  SetByName<const std::vector<V3>&>(*this, name, &ShaderImpl::SetFloat3Array, values);
}

void ShaderImpl::SetFloat4(int location, const V4& value) {
  Bind();
  glUniform4f(location, value.x, value.y, value.z, value.w);
}
void ShaderImpl::SetFloat4(const std::string& name, const V4& value) {
  SetByName<const V4&>(*this, name, &ShaderImpl::SetFloat4, value);
}

void ShaderImpl::SetMatrix(int location, const Matrix& value) {
  Bind();
  // Column-major already, as OpenGL takes it.
  glUniformMatrix4fv(location, 1, GL_FALSE, value.data);
}
void ShaderImpl::SetMatrix(const std::string& name, const Matrix& value) {
  SetByName<const Matrix&>(*this, name, &ShaderImpl::SetMatrix, value);
}

void ShaderImpl::SetInt(int location, int value) {
  Bind();
  glUniform1i(location, value);
}
void ShaderImpl::SetInt(const std::string& name, int value) { SetByName<int>(*this, name, &ShaderImpl::SetInt, value); }

void ShaderImpl::SetTexture(int location, const Texture& texture, int unit) {
  Bind();
  glUniform1i(location, unit);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture.handle);
  glActiveTexture(GL_TEXTURE0);
}
void ShaderImpl::SetTexture(const std::string& name, const Texture& texture, int unit) {
  SetObjectByName<const Texture>(*this, name, &ShaderImpl::SetTexture, texture, unit);
}

// Here the object receives the unit and binds itself to it, where SetBindable selects the unit for
// the object. Unit 0 is made active afterwards, whichever unit the object left selected.
void ShaderImpl::SetBindableUnit(int location, BindableUnit& object, int unit) {
  Bind();
  glUniform1i(location, unit);
  object.Bind(unit);
  glActiveTexture(GL_TEXTURE0);
}
void ShaderImpl::SetBindableUnit(const std::string& name, BindableUnit& object, int unit) {
  SetObjectByName<BindableUnit>(*this, name, &ShaderImpl::SetBindableUnit, object, unit);
}

// Each setter with a location calls this first, because glUniform writes to the current program.
// Comparing with the record means that a run of setters on one shader switches programs at most
// once. A shader without a program selects the fixed-function pipeline.
void ShaderImpl::Bind() {
  Caches& caches = Global();
  if (caches.current == program) return;
  glUseProgram(program.Get());
  caches.current = program;
}

} // namespace Vex
