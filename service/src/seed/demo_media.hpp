#pragma once
// Small, valid media files for the demo's conversations, made in code so the repository holds
// no binary samples: PNG pictures of simple scenes and one-page PDF documents.
#include <cstdint>
#include <string>
#include <vector>

namespace corvel::seed {

struct colour {
  std::uint8_t r, g, b;
};

// A picture of a room: a wall, a floor and a piece of furniture in the given colours.
std::string demo_png(int width, int height, colour wall, colour floor, colour item);

// A one-page A4 PDF with a title and lines of text (Latin-1 only).
std::string demo_pdf(const std::string& title, const std::vector<std::string>& lines);

}  // namespace corvel::seed
