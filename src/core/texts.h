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

// The fatal faults' messages, the same on every front end.
// 位置 <n> 超出了<array>的范围（1 到 <length>）。 (position <n> is outside <array>'s range (1 to <length>).)
inline constexpr GbkText OutOfBoundsStart = "\xce\xbb\xd6\xc3 ";
inline constexpr GbkText OutOfBoundsMiddle = " \xb3\xac\xb3\xf6\xc1\xcb";
inline constexpr GbkText OutOfBoundsRange = "\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa8" "1 \xb5\xbd ";
inline constexpr GbkText OutOfBoundsEnd = "\xa3\xa9\xa1\xa3";
// The arrays as the message names them: 棋盘 (board), 距离表 (distances), 路线 (route).
inline constexpr const char* BoardArrayName = "\xc6\xe5\xc5\xcc";
inline constexpr const char* DistanceArrayName = "\xbe\xe0\xc0\xeb\xb1\xed";
inline constexpr const char* RouteListName = "\xc2\xb7\xcf\xdf";
// 内存不足：游戏无法获得所需的内存。 (out of memory: the game could not obtain the memory it needs.)
inline constexpr GbkText OutOfMemoryText =
    "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xba\xd3\xce\xcf\xb7\xce\xde\xb7\xa8\xbb\xf1\xb5\xc3\xcb\xf9\xd0\xe8\xb5\xc4\xc4\xda\xb4\xe6\xa1\xa3";
// 无法创建主窗口。 (the main window could not be created.)
inline constexpr GbkText MainWindowNotCreatedText = "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8\xd6\xf7\xb4\xb0\xbf\xda\xa1\xa3";
// 消息循环出错。 (the message loop failed.)
inline constexpr GbkText MessageLoopFailedText = "\xcf\xfb\xcf\xa2\xd1\xad\xbb\xb7\xb3\xf6\xb4\xed\xa1\xa3";
// （Windows 错误 <n>） ((Windows error <n>)), after a fault's text where Windows names the cause.
inline constexpr GbkText WindowsErrorStart = "\xa3\xa8Windows \xb4\xed\xce\xf3 ";
inline constexpr GbkText WindowsErrorEnd = "\xa3\xa9";
