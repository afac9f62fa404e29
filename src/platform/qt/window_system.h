// Which window system Qt runs on, and what the program's windows draw because of it.
#pragma once

// True when Qt runs as a Wayland client; false on X11 and on the test's offscreen platform.
bool isWayland();

// True where the program draws its windows' title bars itself (TitleBar): on Wayland.
bool drawsOwnTitleBar();
