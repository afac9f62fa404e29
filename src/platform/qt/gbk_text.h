// The program's GBK texts turned into what Qt shows.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/toolkit.h"

// UTF-8 for the GBK bytes, or nothing when a byte is not GBK (or a character is cut off).
std::optional<std::string> gbkToUtf8(GbkText text);

// The text as Qt shows it; a byte that is not GBK shows as U+FFFD rather than vanishing.
QString fromGbk(GbkText text);
