#include <Vex/Window.h>

#include <Vex/Assert.h>
#include <Vex/GL.h>
#include <Vex/RendererDetail.h>

#include <SFML/Graphics/Image.hpp>

#include <cmath>
#include <utility>

namespace Vex {
namespace {

Window* gWindow = nullptr;

void CloseGlobalWindow() {
  if (gWindow) gWindow->close();
}

// Every creation path asks for these. The depth buffer is there for the 3-D
// scenes drawn with the depth test on.
sf::ContextSettings CreationSettings() {
  sf::ContextSettings settings;
  settings.depthBits = 24;
  settings.stencilBits = 0;
  settings.antialiasingLevel = 0;
  settings.majorVersion = 2;
  settings.minorVersion = 0;
  settings.attributeFlags = sf::ContextSettings::Default;
  return settings;
}

const unsigned kBitsPerPixel = 32;
// A wheel message's raw amount for one notch.
const float kWheelNotch = 120.0f;

} // namespace

float WheelDeltaFromRaw(int raw) { return static_cast<float>(raw) / kWheelNotch; }

Window::Window() : viewport(true) {
  if (!gWindow) {
    gWindow = this;
    SetCloseWindowHook(&CloseGlobalWindow);
  }
}

Window::~Window() {
  if (gWindow == this) {
    gWindow = nullptr;
    SetCloseWindowHook(nullptr);
  }
}

Window* GetWindow() { return gWindow; }

bool HasOpenGLContext() { return gWindow && gWindow->isOpen(); }

void Window::Create(uint width, uint height, const std::string& title, bool decorated, bool fullscreen) {
  viewport.position = V2(0, 0);
  viewport.size = V2(static_cast<float>(width), static_cast<float>(height));
  sf::Uint32 style = sf::Style::None;
  if (fullscreen)
    style = sf::Style::Fullscreen;
  else if (decorated)
    style = sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close;
  Open(width, height, title, style);
}

void Window::Open(uint width, uint height, const std::string& title, sf::Uint32 style) {
  // SFML closes an open window first.
  create(sf::VideoMode(width, height, kBitsPerPixel), title, style, CreationSettings());
  // A new window is a new context: key repeat and the renderer's caches
  // start over.
  setKeyRepeatEnabled(false);
  ResynchroniseRenderers();
}

void Window::Display() { display(); }

int Window::GetWidth() const {
  const unsigned width = getSize().x;
  return width < 1 ? 1 : static_cast<int>(width);
}

int Window::GetHeight() const {
  const unsigned height = getSize().y;
  return height < 1 ? 1 : static_cast<int>(height);
}

float Window::GetAspect() const { return static_cast<float>(GetWidth()) / static_cast<float>(GetHeight()); }

Window* Window::SetIcon(const std::string& path) {
  sf::Image image;
  image.loadFromFile(path);
  const sf::Vector2u size = image.getSize();
  // X refuses an icon without pixels; an image that did not load changes nothing.
  if (size.x > 0 && size.y > 0) setIcon(size.x, size.y, image.getPixelsPtr());
  return this;
}

Window* Window::SetFullscreen() {
  Open(static_cast<uint>(GetWidth()), static_cast<uint>(GetHeight()), "", sf::Style::Fullscreen);
  return this;
}

bool Window::PollEvent(WindowEvent& event) {
  sf::Event raw;
  while (pollEvent(raw))
    if (Translate(raw, event)) return true;
  return false;
}

bool Window::Translate(const sf::Event& from, WindowEvent& to) {
  to = WindowEvent();
  // Events that carry nothing else the main loop reads.
  const std::pair<sf::Event::EventType, WindowEvent::Type> plain[] = {{sf::Event::Closed, WindowEvent::Closed},
                                                                      {sf::Event::LostFocus, WindowEvent::LostFocus},
                                                                      {sf::Event::GainedFocus, WindowEvent::GainedFocus}};
  for (const auto& event : plain) {
    if (from.type != event.first) continue;
    to.type = event.second;
    return true;
  }
  switch (from.type) {
  case sf::Event::Resized:
    to.type = WindowEvent::Resized;
    to.width = from.size.width;
    to.height = from.size.height;
    return true;
  case sf::Event::KeyPressed:
    to.type = WindowEvent::KeyPressed;
    to.key = from.key.code;
    to.alt = from.key.alt;
    to.control = from.key.control;
    to.shift = from.key.shift;
    to.system = from.key.system;
    return true;
  case sf::Event::MouseWheelScrolled:
    // SFML reports every wheel twice (this event and the older
    // MouseWheelMoved), in notches: back to the raw amount, then through the
    // one conversion.
    if (from.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel) return false;
    to.type = WindowEvent::MouseWheel;
    to.wheelDelta = WheelDeltaFromRaw(static_cast<int>(std::lround(from.mouseWheelScroll.delta * kWheelNotch)));
    return true;
  default:
    return false;
  }
}

} // namespace Vex
