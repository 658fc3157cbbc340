// picture_check FILE.png: reads a PNG picture and prints its size, how many
// colours it holds and the colour of its top left pixel, as
// "640 x 400, 812 colours, corner 32 43 62". Status 1 when the file is not a
// picture it can read, 2 for a wrong command line.
#include <SFML/Graphics/Image.hpp>

#include <cstdio>
#include <set>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_check FILE.png\n");
    return 2;
  }
  sf::Image image;
  if (!image.loadFromFile(argv[1])) {
    std::fprintf(stderr, "picture_check: cannot read %s\n", argv[1]);
    return 1;
  }
  const sf::Vector2u size = image.getSize();
  std::set<sf::Uint32> colours;
  for (unsigned y = 0; y < size.y; ++y)
    for (unsigned x = 0; x < size.x; ++x) colours.insert(image.getPixel(x, y).toInteger());
  const sf::Color corner = size.x && size.y ? image.getPixel(0, 0) : sf::Color();
  std::printf("%u x %u, %zu colours, corner %d %d %d\n", size.x, size.y, colours.size(), corner.r, corner.g,
              corner.b);
  return 0;
}
