// The one conversion of the program's GBK texts into the UTF-16 that the W functions take.
#pragma once

#include <string>
#include <string_view>

// GBK bytes (code page 936) as UTF-16, whatever the system's ANSI code page is. A byte
// that is not part of a GBK character shows as U+FFFD, so a broken text stays visible
// instead of coming out empty.
std::wstring wideFromGbk(std::string_view gbk);
