#pragma once

// Makes Qt read the system's font list again (after fonts were installed or removed) by
// adding a resource font to the application font database and removing it at once.
void RefreshFontDatabase();
