// SPDX-License-Identifier: MIT
#include "PixelCases.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gauge_test {
namespace {

// Side of the white square a gradient case is drawn on; pictureWidth and pictureHeight give it for
// every gradient case, ignoring the case's width and height.
constexpr int kGroundSize = 12;

// The line is counted over every line of the file, skipped ones included, so the message points at
// the file's own line.
[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// Base 0 lets std::stoul read the table's 0x... colours as hex, and plain decimal as well.
std::uint32_t colourNumber(const std::string& text) {
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 0));
}

// TColor keeps red in the low byte; a picture is read as 0x00RRGGBB.
std::string describe(std::uint32_t rgb) {
    // Channels in decimal, red first: 0x336699 prints as 51,102,153.
    std::ostringstream out;
    out << ((rgb >> 16) & 0xFF) << "," << ((rgb >> 8) & 0xFF) << "," << (rgb & 0xFF);
    return out.str();
}

}  // namespace

int pictureWidth(const PixelCase& pixelCase) {
    return pixelCase.gradient ? kGroundSize : pixelCase.width;
}

int pictureHeight(const PixelCase& pixelCase) {
    return pixelCase.gradient ? kGroundSize : pixelCase.height;
}

// Each line after a case line fills the last case read. A gauge or gradient line must come before
// that case's rows, since each row's width is checked as it is read, and a colour line must come
// before the rows that use its letter.
std::vector<PixelCase> readPixelCases(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    std::vector<PixelCase> cases;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // A comment is a lone # or # followed by a space, so rows made of # letters are still
        // read.
        if (text.empty() || text == "#" || text.rfind("# ", 0) == 0) {
            continue;
        }
        std::istringstream words(text);
        std::string word;
        words >> word;
        if (word == "case") {
            cases.emplace_back();
            words >> cases.back().name;
            continue;
        }
        if (cases.empty()) {
            fail(path, line, "a line before the first case");
        }
        PixelCase& current = cases.back();
        if (word == "gauge") {
            std::string left, right, pen;
            // Extraction stops at the first missing or unreadable word, and the stream is tested
            // once afterwards; words past the ninth are ignored.
            words >> current.width >> current.height >> current.min >> current.max >>
                current.position >> current.border >> left >> right >> pen;
            if (!words) {
                fail(path, line, "a gauge line needs nine values");
            }
            current.left = colourNumber(left);
            current.right = colourNumber(right);
            current.pen = colourNumber(pen);
        } else if (word == "gradient") {
            std::string start, end;
            // From here on this case's picture is 12 x 12.
            current.gradient = true;
            words >> current.rect[0] >> current.rect[1] >> current.rect[2] >> current.rect[3] >>
                current.orient >> start >> end;
            if (!words) {
                fail(path, line, "a gradient line needs seven values");
            }
            current.start = colourNumber(start);
            current.end = colourNumber(end);
        } else if (word == "colour") {
            std::string letter, first;
            words >> letter >> first;
            if (letter.size() != 1 || !words) {
                fail(path, line, "a colour line is a letter and R G B, or 'shadow'");
            }
            if (first == "shadow") {
                // kShadowPixel sets a high byte that no 0x00RRGGBB colour has, so comparePixels
                // can tell the marker apart and swap in the platform's shadow RGB.
                current.legend[letter[0]] = kShadowPixel;
                continue;
            }
            int green = 0, blue = 0;
            words >> green >> blue;
            if (!words) {
                fail(path, line, "a colour line is a letter and R G B, or 'shadow'");
            }
            // colour r 255 128 0 packs to 0xFF8000; a letter given again keeps its last colour.
            current.legend[letter[0]] = static_cast<std::uint32_t>(std::stoi(first)) << 16 |
                                        static_cast<std::uint32_t>(green) << 8 |
                                        static_cast<std::uint32_t>(blue);
        } else {
            // Any other first word makes the whole line a picture row.
            if (static_cast<int>(text.size()) != pictureWidth(current)) {
                fail(path, line, "a picture row of the wrong width");
            }
            for (char letter : text) {
                if (current.legend.count(letter) == 0) {
                    fail(path, line, std::string("the letter ") + letter + " has no colour");
                }
            }
            current.rows.push_back(text);
        }
    }
    // Row counts are only known at the end of the file, so heights are checked last; one short
    // case fails the whole read.
    for (const PixelCase& pixelCase : cases) {
        if (static_cast<int>(pixelCase.rows.size()) != pictureHeight(pixelCase)) {
            throw std::runtime_error(path + ": case " + pixelCase.name +
                                     " has a picture of the wrong height");
        }
    }
    return cases;
}

std::string comparePixels(const PixelCase& pixelCase, const std::vector<std::uint32_t>& pixels,
                          std::uint32_t shadow) {
    const int width = pictureWidth(pixelCase);
    const int height = pictureHeight(pixelCase);
    // On a size mismatch nothing is indexed and no picture is drawn.
    if (static_cast<int>(pixels.size()) != width * height) {
        return "the picture has " + std::to_string(pixels.size()) + " pixels, not " +
               std::to_string(width * height);
    }
    const auto colourOf = [&](char letter) {
        const std::uint32_t value = pixelCase.legend.at(letter);
        return value == kShadowPixel ? shadow : value;
    };
    std::string first;
    std::string drawn;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only the low 24 bits are compared; the top byte of a source pixel is ignored.
            const std::uint32_t got = pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu;
            const char wanted =
                pixelCase.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            char letter = '?';
            // For the drawn picture, the std::map is walked in letter order, so when two letters
            // share a colour the smaller one is shown, and a colour no letter has stays '?'.
            for (const auto& [candidate, value] : pixelCase.legend) {
                if ((value == kShadowPixel ? shadow : value) == got) {
                    letter = candidate;
                    break;
                }
            }
            drawn += letter;
            // Only the first difference in row-major order is kept, but every pixel is still
            // drawn.
            if (first.empty() && got != colourOf(wanted)) {
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        describe(got) + ", not " + describe(colourOf(wanted)) + " ('" + wanted +
                        "')";
            }
        }
        drawn += '\n';
    }
    return first.empty() ? std::string() : first + "; drawn:\n" + drawn;
}

}  // namespace gauge_test
