#pragma once

#include <Vex/EasyGL.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <string>
#include <vector>

namespace Vex {

class Serializer;
class Shader;

// Colour attachments of the render-to-texture framebuffer.
const uint kMaxAttachments = 4;

// A 2-D OpenGL texture with mipmaps, and the engine's render-to-texture
// machinery: one shared framebuffer to which up to four textures are bound
// as colour targets, and a pass that fills targets with a full-screen
// shader in strips timed so that each takes about a given time on the GPU.
//
// Drawing goes to the framebuffer while at least one texture is bound and
// back to the window, with the active viewport applied again, when the last
// one is unbound. A texture must be unbound before it is destroyed.
// Textures returned by the static operations belong to the caller.
class Texture {
public:
  uint handle = 0; // OpenGL texture name, 0 until created
  uint width = 0;  // pixels
  uint height = 0;
  EasyGL::TextureFormat::Enum format = EasyGL::TextureFormat::RGBA8;
  int boundIndex = -1; // the colour attachment it is bound to, or -1

  Texture() = default;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A new texture name on unit 0: linear magnification, linear-mipmap-linear
  // minification, level 0 from the data (null: undefined contents), then the
  // mipmap chain.
  void Create(uint width, uint height, EasyGL::TextureFormat::Enum textureFormat,
              EasyGL::PixelFormat::Enum pixelFormat, EasyGL::DataFormat::Enum dataFormat, const void* data);
  // Builds the mipmap chain again from level 0.
  void GenerateMipmap();
  // Level 0 into the caller's buffer, as unsigned bytes or floats.
  void GetData(uchar* bytes, EasyGL::PixelFormat::Enum pixelFormat) const;
  void GetData(float* floats, EasyGL::PixelFormat::Enum pixelFormat) const;
  void GetData(V3* vectors, EasyGL::PixelFormat::Enum pixelFormat) const;
  // The active renderer's projection maps this texture's pixels, y down.
  void LoadProjMatrix() const;

  // Binds level `level` to colour attachment bufferIndex (below 4, and free)
  // of the render-to-texture framebuffer, first unbinding it from where it
  // is bound; the draw buffers reach at least this attachment and the
  // OpenGL viewport becomes the texture's size.
  void Bind(uint bufferIndex, int level);
  // Unbinds it: the draw buffers shrink to the highest bound attachment,
  // and after the last one drawing goes back to the window.
  void Unbind();

  // Level 0 as an image file ("textures/" + name, or name), its format by
  // the extension: alpha 255 unless keepAlpha, rows reversed when flip. A
  // failed write is reported by the image writer alone.
  void SaveToFile(const std::string& name, bool useTextureFolder, bool keepAlpha, bool flip) const;

  // Binds the render-to-texture framebuffer, creating it on first use.
  static void BeginRenderTo();
  // Back to the window (framebuffer 0) with the active viewport applied.
  static void EndRenderTo();
  static void BindFramebuffer(EasyGL::Framebuffer framebuffer);
  // Drawing goes to colour attachments 0 to count - 1.
  static void SetDrawBuffers(int count);

  // Fills the target through the shader in timed strips (`seconds` each),
  // then its mipmaps when asked.
  static void GenerateFromShader(Texture& target, Shader* shader, bool mipmap, double seconds);
  // The same into two targets of one size at once (fragment outputs 0 and 1).
  static void GenerateFromShader(Texture& target1, Texture& target2, Shader* shader, bool mipmap, double seconds);
  // A new 8-bit RGBA texture filled by the shader.
  static Texture* Generate(uint width, uint height, Shader* shader);
  // The same through CreateShader("vert_notransform.jsl", fragmentName).
  static Texture* Generate(uint width, uint height, const std::string& fragmentName);
  // A new texture of the source's size and format, filled by the shader
  // with the source on its sampler "texture"; the source is deleted when
  // asked.
  static Texture* Filter(Texture* source, Shader* shader, bool deleteSource);
  // The textures side by side, level by level, in one 8-bit RGBA texture;
  // they must share one size (a mismatch is a critical error).
  static Texture* GenerateAtlas(const std::vector<Texture*>& textures);
  // The window's client area, opaque, first row at the top.
  static Texture* ScreenCapture();
  // An image resource ("textures/" + name, or name) as 8-bit RGBA: null when
  // there is none, 0 x 0 when it does not decode; one that cannot be read
  // is a critical error.
  static Texture* LoadFromResource(const std::string& name, bool useTextureFolder);
};

// A normal map of the height texture (its red channel, or its luminance),
// heights scaled by `height`, slopes measured across cellW by cellH texels.
Texture* GenerateNormalMap(Texture* heightTexture, float height, bool luminance, float cellW, float cellH);

// Stored as width and height (compact), the format (4 bytes) and the pixels
// (8-bit RGBA); a record whose pixels are not width x height x 4 bytes, or
// whose format is unknown, makes the loader invalid and uploads nothing.
Texture* CreateNew(Texture*, Serializer& serializer);
void Serialize(Texture& texture, Serializer& serializer);

} // namespace Vex
