#pragma once

// Registers the program's compiled-in pictures, icons and data (paths beginning ":/res/").
bool RegisterResources();
