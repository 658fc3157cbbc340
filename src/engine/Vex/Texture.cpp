/*
 * Creates OpenGL textures, draws into them, reads them back, and loads, saves and serializes them.
 * Drawing into a texture goes through one framebuffer shared by the process: Bind attaches the
 * texture to a colour slot, a pass runs, and Unbind frees the slot, going back to framebuffer 0
 * when no slot is left in use. The variables below mirror OpenGL's state, so code that changes the
 * framebuffer past BindFramebuffer makes them stale. Creating a texture or reading one leaves it
 * bound on texture unit 0, so a pass must set its input texture after its target is created.
 */
#include <Vex/Texture.h>

#include <Vex/Array.h>
#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/GL.h>
#include <Vex/Location.h>
#include <Vex/Matrix.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Serializer.h>
#include <Vex/Shader.h>
#include <Vex/TextureData.h>
#include <Vex/TextureDetail.h>
#include <Vex/Viewport.h>
#include <Vex/Window.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <string>

namespace Vex {
namespace {

// The render-to-texture state, process-wide.
EasyGL::Framebuffer gRTTBuffer;
EasyGL::Framebuffer gActiveFramebuffer;
// Slot i is the texture at GL_COLOR_ATTACHMENT0 + i, or null. The pointers do not own, so a
// texture must leave its slot before it is deleted.
Texture* gActiveAttachments[kMaxAttachments] = {};
// 1 matches a new framebuffer object, which draws to GL_COLOR_ATTACHMENT0 alone until
// glDrawBuffers is called.
int gActiveDrawBuffers = 1;

// The shader a pass runs: reached as through an owning pointer, so null is
// that pointer's broken invariant.
Shader& Required(Shader* shader) {
  if (!shader) VEX_ASSERT_FAILURE("src/engine/Vex/AutoPtr", 61, "!\"Attempt to access null autopointer\"");
  return *shader;
}

// Rows of any width are packed without padding, both ways.
class TightRows {
public:
  // With OpenGL's default alignment of 4, a row of three RGB byte pixels would take 12 bytes
  // instead of 9. The old values come back at the end of the scope, so scopes can nest, as when
  // GenerateAtlas calls ReadLevel.
  TightRows() {
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~TightRows() {
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  }
  TightRows(const TightRows&) = delete;
  TightRows& operator=(const TightRows&) = delete;

private:
  GLint pack = 4, unpack = 4;
};

// The caller makes out large enough for the whole level, since glGetTexImage is given no size to
// stop at.
void ReadLevel(const Texture& texture, int level, GLenum pixelFormat, GLenum dataFormat, void* out) {
  TightRows rows;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.handle);
  glGetTexImage(GL_TEXTURE_2D, level, pixelFormat, dataFormat, out);
}

// Level 0 as 8-bit RGBA.
Array<uchar> ReadRgba(const Texture& texture) {
  uint bytes = 0;
  RgbaByteCount(texture.width, texture.height, bytes);
  Array<uchar> pixels(bytes);
  if (bytes) texture.GetData(pixels.data, EasyGL::PixelFormat::RGBA);
  return pixels;
}

Texture* NewRgbaTexture(uint width, uint height, const void* pixels) {
  Texture* texture = new Texture();
  texture->Create(width, height, EasyGL::TextureFormat::RGBA8, EasyGL::PixelFormat::RGBA,
                  EasyGL::DataFormat::UnsignedByte, pixels);
  return texture;
}

// The strip pass over the bound targets (width x height).
void DrawInStrips(Shader& shader, uint width, uint height, double seconds) {
  Renderer* renderer = GetRenderer();
  renderer->SetShader(&shader)->SetZBuffer(false, true)->SetBlendMode(BlendMode::Disabled);
  renderer->SetCullMode(CullMode::Back)->PushScissorOff();
  glEnable(GL_SCISSOR_TEST);
  // Each strip draws the quad over the whole target and lets the scissor cut it, so interpolated
  // values are those of a single draw. The flush comes before the next glScissor, or a quad still
  // waiting would be cut to the wrong strip.
  RunStrips(static_cast<int>(width), seconds, [&](int x, int stripWidth) {
    glScissor(x, 0, stripWidth, static_cast<GLsizei>(height));
    renderer->DrawQuad(V2(-1, -1), V2(1, 1), 0);
    renderer->Flush();
  });
  glDisable(GL_SCISSOR_TEST);
  // Blending, culling and the shader are not put back here, so later drawing has to set its own.
  renderer->PopScissor()->SetZBuffer(true, true)->Flush();
}

} // namespace

EasyGL::Framebuffer GetActiveFramebuffer() { return gActiveFramebuffer; }
EasyGL::Framebuffer GetRenderToTextureFramebuffer() { return gRTTBuffer; }
Texture* GetActiveAttachment(uint index) { return index < kMaxAttachments ? gActiveAttachments[index] : nullptr; }
int GetActiveDrawBufferCount() { return gActiveDrawBuffers; }

// --- Creation and access

Texture::~Texture() {
  // Deleting an attached texture would leave a dangling pointer in its slot.
  for (uint i = 0; i < kMaxAttachments; ++i)
    if (!(gActiveAttachments[i] != this)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 103, "gActiveAttachments[i] != this");
  if (handle && HasOpenGLContext()) glDeleteTextures(1, &handle);
}

void Texture::Create(uint width_, uint height_, EasyGL::TextureFormat::Enum textureFormat,
                     EasyGL::PixelFormat::Enum pixelFormat, EasyGL::DataFormat::Enum dataFormat, const void* data) {
  // A texture made again lets go of its old name.
  if (handle) glDeleteTextures(1, &handle);
  glGenTextures(1, &handle);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, handle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // This filter reads the lower levels too, so a texture without them would be incomplete;
  // glGenerateMipmap fills them below.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  {
    TightRows rows;
    glTexImage2D(GL_TEXTURE_2D, 0, textureFormat, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0,
                 static_cast<GLenum>(pixelFormat), static_cast<GLenum>(dataFormat), data);
  }
  glGenerateMipmap(GL_TEXTURE_2D);
  width = width_;
  height = height_;
  format = textureFormat;
}

// Needed after drawing into level 0, as the lower levels keep the old image until then.
void Texture::GenerateMipmap() {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, handle);
  glGenerateMipmap(GL_TEXTURE_2D);
}

// Needs room for width * height pixels: 4 x 2 in RGBA takes 32 bytes.
void Texture::GetData(uchar* bytes, EasyGL::PixelFormat::Enum pixelFormat) const {
  ReadLevel(*this, 0, static_cast<GLenum>(pixelFormat), GL_UNSIGNED_BYTE, bytes);
}

void Texture::GetData(float* floats, EasyGL::PixelFormat::Enum pixelFormat) const {
  ReadLevel(*this, 0, static_cast<GLenum>(pixelFormat), GL_FLOAT, floats);
}

void Texture::GetData(V3* vectors, EasyGL::PixelFormat::Enum pixelFormat) const {
  ReadLevel(*this, 0, static_cast<GLenum>(pixelFormat), GL_FLOAT, vectors);
}

// Maps pixels to clip space with y pointing down. With column vectors the scale acts first: at a
// width of 200, x = 0 goes to -1 and x = 200 to 200 * 0.01 - 1 = 1, while y goes from 1 at the top
// to -1 at height.
void Texture::LoadProjMatrix() const {
  GetRenderer()->SetProjMatrix(Matrix::Translation(-1, 1, 0) *
                               Matrix::Scale(2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), 1));
}

// --- Render targets

void Texture::BeginRenderTo() {
  // Made at the first use, when a context has to be current, and then kept.
  if (gRTTBuffer.Get() == 0) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    gRTTBuffer = EasyGL::Framebuffer(framebuffer);
    std::fill(gActiveAttachments, gActiveAttachments + kMaxAttachments, nullptr);
  }
  BindFramebuffer(gRTTBuffer);
}

void Texture::EndRenderTo() {
  if (gActiveFramebuffer.Get() == 0) return;
  BindFramebuffer(EasyGL::Framebuffer(0));
  // Bind set OpenGL's viewport to the size of a texture, so the current Viewport has to be applied
  // again.
  if (Viewport* viewport = GetViewport()) viewport->Use();
}

void Texture::BindFramebuffer(EasyGL::Framebuffer framebuffer) {
  if (framebuffer == gActiveFramebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Get());
  gActiveFramebuffer = framebuffer;
}

// Draw buffers are state of the bound framebuffer, so Bind calls this after BeginRenderTo and
// Unbind before EndRenderTo. A count of 0 turns colour output off.
void Texture::SetDrawBuffers(int count) {
  GLenum buffers[kMaxAttachments];
  for (uint i = 0; i < kMaxAttachments; ++i) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
  glDrawBuffers(std::min(std::max(count, 0), static_cast<int>(kMaxAttachments)), buffers);
}

void Texture::Bind(uint bufferIndex, int level) {
  if (!(bufferIndex < kMaxAttachments)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 133, "bufferIndex < kMaxAttachments");
  if (!(!gActiveAttachments[bufferIndex]))
    VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 134, "!gActiveAttachments[bufferIndex]");
  // A texture sits in one slot at a time. If it was the only one attached, Unbind goes back to
  // framebuffer 0, so BeginRenderTo has to follow.
  if (boundIndex >= 0) Unbind();
  BeginRenderTo();
  gActiveAttachments[bufferIndex] = this;
  boundIndex = static_cast<int>(bufferIndex);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + bufferIndex, GL_TEXTURE_2D, handle, level);
  const int needed = static_cast<int>(bufferIndex) + 1;
  if (gActiveDrawBuffers < needed) {
    gActiveDrawBuffers = needed;
    SetDrawBuffers(gActiveDrawBuffers);
  }
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void Texture::Unbind() {
  if (!(boundIndex >= 0)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 160, "boundBufferIndex >= 0");
  if (!(gActiveFramebuffer == gRTTBuffer)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 161, "gActiveFramebuffer == gRTTBuffer");
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(boundIndex), GL_TEXTURE_2D, 0, 0);
  gActiveAttachments[boundIndex] = nullptr;
  boundIndex = -1;
  // The highest used slot plus one, not the number of used slots: with 0 and 2 taken it is 3, so
  // that slot 2 still gets its output.
  int count = 0;
  for (uint i = 0; i < kMaxAttachments; ++i)
    if (gActiveAttachments[i]) count = static_cast<int>(i) + 1;
  // With slots 0 and 1 in use, freeing 1 lowers the count from 2 to 1. Freeing 0 then leaves it at
  // 1, so the next pass on slot 0 needs no glDrawBuffers call.
  if (gActiveDrawBuffers > 1 && count < gActiveDrawBuffers) {
    gActiveDrawBuffers = count;
    SetDrawBuffers(count);
  }
  if (count == 0) EndRenderTo();
}

// --- Generation and processing

void Texture::GenerateFromShader(Texture& target, Shader* shader, bool mipmap, double seconds) {
  // Checked before Bind, so that a null shader is caught while the target is still unattached.
  Shader& pass = Required(shader);
  target.Bind(0, 0);
  DrawInStrips(pass, target.width, target.height, seconds);
  target.Unbind();
  if (mipmap) target.GenerateMipmap();
}

void Texture::GenerateFromShader(Texture& target1, Texture& target2, Shader* shader, bool mipmap, double seconds) {
  Texture* t1 = &target1;
  Texture* t2 = &target2;
  // One viewport and one set of strips serve both targets, so their sizes must agree. They must
  // also be two different textures, since a second Bind of the same one would take it out of slot
  // 0.
  if (!(t1->width == t2->width)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 332, "t1->width == t2->width");
  if (!(t1->height == t2->height)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 333, "t1->height == t2->height");
  Shader& pass = Required(shader);
  t1->Bind(0, 0);
  t2->Bind(1, 0);
  DrawInStrips(pass, t1->width, t1->height, seconds);
  t2->Unbind();
  t1->Unbind();
  if (mipmap) {
    t1->GenerateMipmap();
    t2->GenerateMipmap();
  }
}

Texture* Texture::Generate(uint width, uint height, Shader* shader) {
  Shader& pass = Required(shader);
  Texture* texture = NewRgbaTexture(width, height, nullptr);
  GenerateFromShader(*texture, &pass, true, 1.0);
  return texture;
}

Texture* Texture::Generate(uint width, uint height, const std::string& fragmentName) {
  AutoPtr<Shader> shader(CreateShader("vert_notransform.jsl", fragmentName));
  return Generate(width, height, shader.Get());
}

Texture* Texture::Filter(Texture* source, Shader* shader, bool deleteSource) {
  Shader& pass = Required(shader);
  Texture* result = new Texture();
  result->Create(source->width, source->height, source->format, EasyGL::PixelFormat::RGBA,
                 EasyGL::DataFormat::UnsignedByte, nullptr);
  // Set after Create, which bound the new texture on unit 0 and would have displaced the source
  // there.
  pass.GetVar("texture") = *source;
  GenerateFromShader(*result, &pass, true, 1.0);
  // The pass reads the source, so it can go only now; the caller must not use it afterwards.
  if (deleteSource) delete source;
  return result;
}

Texture* GenerateNormalMap(Texture* heightTexture, float height, bool luminance, float cellW, float cellH) {
  // Made once, kept for the rest of the process.
  static Shader* const plain = CreateShader("vert_notransform.jsl", "frag_gen_normalmap.jsl");
  static Shader* const lum = CreateShader("vert_notransform.jsl", "frag_gen_normalmap_lum.jsl");
  // Made before SetTexture below, because creating it takes over unit 0, where the shader reads
  // the height texture.
  Texture* result = NewRgbaTexture(heightTexture->width, heightTexture->height, nullptr);
  Shader* shader = luminance ? lum : plain;
  shader->SetFloat("height", height);
  shader->SetFloat("cellW", cellW);
  shader->SetFloat("cellH", cellH);
  shader->SetTexture("texture", *heightTexture, 0);
  // The width of one texel in texture coordinates, 1/256 for a texture 256 wide.
  shader->SetFloat("invWidth", 1.0f / static_cast<float>(heightTexture->width));
  shader->SetFloat("invHeight", 1.0f / static_cast<float>(heightTexture->height));
  GetRenderer()->SetShader(shader);
  Texture::GenerateFromShader(*result, shader, true, 1.0);
  return result;
}

// Places the textures side by side in one row, in the order given. The first one's size sets the
// tile size and the scratch buffer, so the others have to match it.
Texture* Texture::GenerateAtlas(const std::vector<Texture*>& textures) {
  if (!(textures.size() > 0)) VEX_ASSERT_FAILURE("src/engine/Vex/Texture", 280, "textures.size() > 0");
  const uint w = textures[0]->width, h = textures[0]->height;
  for (const Texture* texture : textures) {
    if (texture->width != w)
      ProgramLog::Critical("Atlas texture widths do not match (" + std::to_string(texture->width) + " != " +
                           std::to_string(w));
    if (texture->height != h)
      ProgramLog::Critical("Atlas texture heights do not match (" + std::to_string(texture->height) + " != " +
                           std::to_string(h));
  }
  const uint count = static_cast<uint>(textures.size());
  Texture* atlas = NewRgbaTexture(w * count, h, nullptr);
  // Every level of a tile fits the scratch buffer of its level 0.
  uint bytes = 0;
  RgbaByteCount(w, h, bytes);
  Array<uchar> scratch(bytes);
  TightRows rows;
  // Each level is copied from the tiles' own mipmaps, so no copied texel mixes two neighbours. A
  // tile 4 wide gives levels of 4, 2 and 1, and the loop stops when the width reaches 0; the limit
  // of 32 keeps the shift defined.
  for (int level = 0; level < 32 && w >> level >= 1; ++level) {
    const uint tileWidth = w >> level;
    // OpenGL's levels are at least one row high.
    const uint tileHeight = std::max(h >> level, 1u);
    for (uint j = 0; j < count; ++j) {
      ReadLevel(*textures[j], level, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data);
      // ReadLevel has just bound the tile on unit 0, so the atlas is bound again for every write.
      // Tile 3 of width 64 lands at x = 3 * 16 = 48 on level 2.
      glBindTexture(GL_TEXTURE_2D, atlas->handle);
      glTexSubImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(j * tileWidth), 0, static_cast<GLsizei>(tileWidth),
                      static_cast<GLsizei>(tileHeight), GL_RGBA, GL_UNSIGNED_BYTE, scratch.data);
    }
  }
  return atlas;
}

Texture* Texture::ScreenCapture() {
  Window* window = GetWindow();
  if (!window) return nullptr;
  const uint width = static_cast<uint>(window->GetWidth()), height = static_cast<uint>(window->GetHeight());
  uint bytes = 0;
  RgbaByteCount(width, height, bytes);
  Array<uchar> pixels(bytes);
  {
    TightRows rows;
    // Reads whichever framebuffer is bound for reading, so a capture taken between Bind and Unbind
    // would not show the window.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data);
  }
  MakeOpaque(pixels.data, width * height);
  // OpenGL returns the bottom row first, while the images that LoadFromResource uploads start with
  // the top row.
  FlipRows(pixels.data, width, height);
  return NewRgbaTexture(width, height, pixels.data);
}

// --- Files and resources

Texture* Texture::LoadFromResource(const std::string& name, bool useTextureFolder) {
  // A missing resource gives null, unlike one that fails to decode, so a caller that needs an
  // image has to check the size as well.
  const std::string path = useTextureFolder ? "textures/" + name : name;
  const LocationResource location(path);
  if (!location.Exists()) return nullptr;
  AutoPtr<Array<uchar>> bytes(location.Read());
  if (!bytes) ProgramLog::Critical("Failed to read texture " + path);
  // The decoder reports an image it cannot decode itself; the texture is
  // then 0 x 0.
  sf::Image image;
  const bool decoded = bytes->size > 0 && image.loadFromMemory(bytes->data, bytes->size);
  const sf::Vector2u size = decoded ? image.getSize() : sf::Vector2u(0, 0);
  return NewRgbaTexture(size.x, size.y, size.x && size.y ? image.getPixelsPtr() : nullptr);
}

void Texture::SaveToFile(const std::string& name, bool useTextureFolder, bool keepAlpha, bool flip) const {
  // Works on a copy, so making it opaque or flipping it leaves the texture as it was.
  Array<uchar> pixels = ReadRgba(*this);
  if (!keepAlpha) MakeOpaque(pixels.data, width * height);
  if (flip) FlipRows(pixels.data, width, height);
  sf::Image image;
  image.create(width, height, pixels.data);
  image.saveToFile(useTextureFolder ? "textures/" + name : name);
}

// --- Serialization

Texture* CreateNew(Texture*, Serializer&) { return new Texture(); }

// One path serves both directions: the record is filled before it is serialized when saving, and
// turned into a texture afterwards when loading. Pixels travel as 8-bit RGBA whatever the format,
// so a float format loses precision and range. Only level 0 is stored, as Create rebuilds the
// rest.
void Serialize(Texture& texture, Serializer& serializer) {
  TextureRecord record;
  if (serializer.IsSaving()) {
    record.width = texture.width;
    record.height = texture.height;
    record.format = texture.format;
    record.pixels = ReadRgba(texture);
  }
  Serialize(record, serializer);
  // After a failed load the texture keeps its old content.
  if (serializer.IsLoading() && serializer.IsValid())
    texture.Create(record.width, record.height, record.format, EasyGL::PixelFormat::RGBA,
                   EasyGL::DataFormat::UnsignedByte, record.pixels.data);
}

} // namespace Vex
