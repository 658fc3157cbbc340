// graphics_probe's actions on textures, render targets and fonts: the
// broken invariants and critical messages, each after the window opened and
// DISPLAY was unset (so that a box only writes its line).

#include "TextureProbe.h"

#include <Vex/Font.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Texture.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Vex;

namespace VexTest {
namespace {

Texture* Blank(uint width, uint height) {
  Texture* texture = new Texture();
  texture->Create(width, height, EasyGL::TextureFormat::RGBA8, EasyGL::PixelFormat::RGBA,
                  EasyGL::DataFormat::UnsignedByte, nullptr);
  return texture;
}

// Texture actions, with a window and a renderer.
bool RunTexture(const std::string& action, const std::string& argument) {
  std::unique_ptr<Texture> a(Blank(8, 8)), b(Blank(8, 8));
  if (action == "texture-destroy-bound") {
    a->Bind(0, 0);
    a.reset();
  } else if (action == "texture-bind-index") {
    // texture-bind-index N
    a->Bind(static_cast<uint>(std::atoi(argument.c_str())), 0);
  } else if (action == "texture-bind-slot-in-use") {
    a->Bind(1, 0);
    b->Bind(1, 0);
  } else if (action == "texture-unbind-unbound") {
    a->Unbind();
  } else if (action == "texture-unbind-elsewhere") {
    a->Bind(0, 0);
    Texture::BindFramebuffer(EasyGL::Framebuffer(0));
    a->Unbind();
  } else if (action == "texture-two-targets") {
    // texture-two-targets width|height: the second target differs so
    std::unique_ptr<Texture> other(argument == "width" ? Blank(4, 8) : Blank(8, 4));
    std::unique_ptr<Shader> shader(CreateShader("vert_notransform.jsl", "frag_gen_normalmap.jsl"));
    Texture::GenerateFromShader(*a, *other, shader.get(), false, 1.0);
  } else if (action == "texture-generate-null-shader") {
    delete Texture::Generate(8, 8, static_cast<Shader*>(nullptr));
  } else if (action == "texture-atlas-empty") {
    delete Texture::GenerateAtlas(std::vector<Texture*>());
  } else if (action == "texture-atlas-mismatch") {
    // texture-atlas-mismatch width|height: the third tile differs so
    std::unique_ptr<Texture> odd(argument == "width" ? Blank(4, 8) : Blank(8, 16));
    delete Texture::GenerateAtlas({a.get(), b.get(), odd.get()});
  } else if (action == "texture-load") {
    // texture-load NAME: from the resource folder "textures/"
    Texture* texture = Texture::LoadFromResource(argument, true);
    std::printf("loaded %s\n", texture ? "a texture" : "nothing");
    delete texture;
  } else {
    return false;
  }
  std::printf("no failure\n");
  return true;
}

// Font actions, with a window.
bool RunFont(const std::string& action, const std::string& argument) {
  if (action == "font-get-empty") {
    GetFont();
  } else if (action == "font-load") {
    // font-load PATH
    Font font(argument, 12);
  } else if (action == "font-push-full") {
    Font font; // the bottom entry
    for (int i = 0; i < 100; ++i) font.PushActive();
  } else if (action == "font-pop-empty") {
    Font font;
    font.PopActive();
    font.PopActive();
  } else if (action == "font-pop-not-top") {
    Font bottom, top;
    top.PushActive();
    bottom.PopActive();
  } else {
    return false;
  }
  std::printf("no failure\n");
  return true;
}

} // namespace

bool RunTextureAction(const std::string& action, const std::string& argument, Window& window) {
  const bool texture = action.compare(0, 8, "texture-") == 0;
  if (!texture && action.compare(0, 5, "font-") != 0) return false;
  window.Create(320, 240, "vex-probe-textures", true, false);
  if (texture) {
    Renderer renderer;
    unsetenv("DISPLAY");
    if (!RunTexture(action, argument)) std::printf("unknown texture action\n");
    return true;
  }
  unsetenv("DISPLAY");
  if (!RunFont(action, argument)) std::printf("unknown font action\n");
  return true;
}

} // namespace VexTest
