// The board in words, for assistive technology: each cell's name, the board's own name and
// description, and the news of a turn or a new game. GBK, as every text the program holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/board.h"
#include "platform/toolkit.h"

// 棋盘 (board)
inline constexpr GbkText BoardName = "\xc6\xe5\xc5\xcc";
// 游戏还没有开始：按 Alt+F，再按 S 开始游戏。 (no game yet: press Alt+F, then S, to start one.)
inline constexpr GbkText BoardBeforeFirstGameText =
    "\xd3\xce\xcf\xb7\xbb\xb9\xc3\xbb\xd3\xd0\xbf\xaa\xca\xbc\xa3\xba\xb0\xb4 Alt+F\xa3\xac\xd4\xd9\xb0\xb4 S "
    "\xbf\xaa\xca\xbc\xd3\xce\xcf\xb7\xa1\xa3";
// 方向键移动，空格键放栅栏。 (the arrow keys move, Space puts a fence.)
inline constexpr GbkText BoardKeysText =
    "\xb7\xbd\xcf\xf2\xbc\xfc\xd2\xc6\xb6\xaf\xa3\xac\xbf\xd5\xb8\xf1\xbc\xfc\xb7\xc5\xd5\xa4\xc0\xb8\xa1\xa3";

// What a cell holds as a reader names it.
// 空地 (free), 猫 (cat), 栅栏 (fence), 障碍 (obstacle)
inline constexpr GbkText FreeCellWord = "\xbf\xd5\xb5\xd8";
inline constexpr GbkText CatWord = "\xc3\xa8";
inline constexpr GbkText FenceWord = "\xd5\xa4\xc0\xb8";
inline constexpr GbkText ObstacleWord = "\xd5\xcf\xb0\xad";

// The parts of "第 3 行第 4 列" (row 3, column 4), counted from 1 as a player counts.
inline constexpr GbkText RowWordStart = "\xb5\xda";         // 第
inline constexpr GbkText RowWordEnd = "\xd0\xd0";           // 行
inline constexpr GbkText ColumnWordEnd = "\xc1\xd0";        // 列
inline constexpr GbkText Comma = "\xa3\xac";                // ，
inline constexpr GbkText FullStop = "\xa1\xa3";             // 。
// 栅栏放在 (a fence put at), 猫走到 (the cat went to), 猫没有动 (the cat did not move),
// 新游戏开始，猫在 (a new game: the cat is at)
inline constexpr GbkText FencePutText = "\xd5\xa4\xc0\xb8\xb7\xc5\xd4\xda";
inline constexpr GbkText CatWentText = "\xc3\xa8\xd7\xdf\xb5\xbd";
inline constexpr GbkText CatStayedText = "\xc3\xa8\xc3\xbb\xd3\xd0\xb6\xaf";
inline constexpr GbkText NewGameText = "\xd0\xc2\xd3\xce\xcf\xb7\xbf\xaa\xca\xbc\xa3\xac\xc3\xa8\xd4\xda";

// "第 r 行第 c 列" for a cell, without spaces: 第3行第4列.
std::string cellPlace(int cell);
// The word for what the cell holds now.
GbkText cellContentWord(int cell);
// "第3行第4列，栅栏": the cell's place and what is on it, as a reader reads the cell.
std::string cellName(int cell);
// The board's description: how to start a game before the first one, the keys after.
GbkText boardDescription();

// What a turn can change, for telling the news afterwards.
struct BoardSnapshot {
    std::int32_t catCell = 0;
    std::array<std::int32_t, CellCount> board{};
    bool operator==(const BoardSnapshot&) const = default;
};
BoardSnapshot snapshotBoard();

// "栅栏放在第3行第4列，猫走到第5行第6列。" or "...，猫没有动。"
std::string turnNews(const BoardSnapshot& before, const BoardSnapshot& after);
// "新游戏开始，猫在第6行第6列。"
std::string newGameNews();
