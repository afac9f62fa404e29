// A text description of a made sprite, for whoever is drawing the sources.
#pragma once

#include <cstddef>
#include <ostream>

#include "source.h"
#include "sprite.h"

// Size, colours, the pixels the source fixes (with the grey the shapes gave them, which
// should be a mid grey for a see-through edge pixel), and the dark runs of every row.
void describeSprite(std::ostream& out, const char* name, const SymbolSource& symbol,
                    const Composition& made, std::size_t gifBytes);
