// The game's own texts, held as GBK bytes exactly as they are shown.
#pragma once

#include "platform/toolkit.h"

// 猫被围住了！一共用了 ... 步。 (the cat is surrounded! you used ... steps.)
inline constexpr GbkText TrappedTextStart = "\xc3\xa8\xb1\xbb\xce\xa7\xd7\xa1\xc1\xcb\xa3\xa1\xd2\xbb\xb9\xb2\xd3\xc3\xc1\xcb";
inline constexpr GbkText TrappedTextEnd = "\xb2\xbd\xa1\xa3";
// 猫逃跑了！ (the cat has run away!)
inline constexpr GbkText EscapedText = "\xc3\xa8\xcc\xd3\xc5\xdc\xc1\xcb\xa3\xa1";
// 游戏结束 (game over)
inline constexpr GbkText GameOverTitle = "\xd3\xce\xcf\xb7\xbd\xe1\xca\xf8";
