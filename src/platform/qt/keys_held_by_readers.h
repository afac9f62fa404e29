// Keys that Qt's AT-SPI bridge held for a screen reader, handed back after a menu opened.
#pragma once

// Installs the filter once; harmless where no reader listens.
void dropAltPressesHeldPastAMenu();
