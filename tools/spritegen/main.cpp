// quenmar_spritegen: makes the cell sprites and the program icon from assets/sources.
//
//   quenmar_spritegen SOURCES OUTPUT [--docs DIR] [--report]
//
// OUTPUT receives the four sprite GIFs, quenmar.ico, icons/quenmar-N.png and the page's
// web-app icons web/quenmar-N.png, laid out as in assets/; --docs also writes the enlarged renders, --report describes each sprite.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "ico_writer.h"
#include "pictures.h"
#include "png_writer.h"
#include "report.h"
#include "source.h"
#include "sprite.h"

namespace {

namespace fs = std::filesystem;

// The sprites in the order the docs show them; each has a source of the same name.
const char* const SpriteNames[] = {"empty_cell", "cat", "fence", "obstacle"};
const int IconFileSizes[] = {16, 32};               // in quenmar.ico
const int IconPngSizes[] = {16, 32, 48, 64, 128};   // for Linux desktops
// For the page installed as a web app: the sizes browsers ask of an installable one. Kept
// apart from icons/, whose every file the desktop program carries.
const int WebAppIconSizes[] = {192, 512};
constexpr int DocsScale = 8;

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

int usage() {
    std::cerr << "usage: quenmar_spritegen SOURCES OUTPUT [--docs DIR] [--report]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path docs;
    bool report = false;
    std::vector<std::string> places;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--docs" && i + 1 < args.size()) docs = args[++i];
        else if (args[i] == "--report") report = true;
        else if (!args[i].empty() && args[i][0] == '-') return usage();
        else places.push_back(args[i]);
    }
    if (places.size() != 2) return usage();
    const fs::path sources = places[0], output = places[1];

    try {
        const DiscTable disc = readDiscTable(sources / "disc.txt");
        std::vector<IndexedSprite> sprites;
        for (const char* name : SpriteNames) {
            const SymbolSource symbol = readSymbolSource(sources / (std::string(name) + ".txt"));
            const Composition made = composeSprite(disc, symbol);
            const std::vector<std::uint8_t> gif = encodeGif(made.sprite);
            writeFile(output / (std::string(name) + ".gif"), gif);
            if (report) describeSprite(std::cout, name, symbol, made, gif.size());
            sprites.push_back(made.sprite);
        }

        const SymbolSource cat = readSymbolSource(sources / "cat.txt");
        std::vector<RgbaImage> icoPictures;
        for (int side : IconFileSizes) icoPictures.push_back(renderIcon(cat, side));
        writeFile(output / "quenmar.ico", encodeIco(icoPictures));
        for (int side : IconPngSizes)
            writeFile(output / "icons" / ("quenmar-" + std::to_string(side) + ".png"),
                      encodePng(renderIcon(cat, side)));
        for (int side : WebAppIconSizes)
            writeFile(output / "web" / ("quenmar-" + std::to_string(side) + ".png"), encodePng(renderIcon(cat, side)));

        if (!docs.empty()) {
            writeFile(docs / "sprites.png", encodePng(spriteSheet(sprites, DocsScale)));
            writeFile(docs / "icon.png", encodePng(iconSheet({icoPictures[1], icoPictures[0]}, DocsScale)));
        }
    } catch (const std::exception& fault) {
        std::cerr << "quenmar_spritegen: " << fault.what() << "\n";
        return 1;
    }
    return 0;
}
