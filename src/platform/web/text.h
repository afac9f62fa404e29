// The program's GBK texts as the UTF-8 that the page's script takes.
#pragma once

#include <string>

#include "platform/toolkit.h"

// Decoded by the browser's own GBK decoder (TextDecoder), so the page carries no table of
// its own. A byte that starts no GBK character, or one cut off at the end, becomes U+FFFD
// and the rest of the text goes on, as in the desktop programs.
std::string utf8FromGbk(GbkText text);

// The same into `utf8`, which holds `capacity` bytes, the closing zero included; a text too
// long for it is cut after its last whole character. Needs no memory of its own.
void utf8FromGbkInto(GbkText text, char* utf8, int capacity);
