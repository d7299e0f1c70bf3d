#pragma once

class Connection;

// Fills the table of connection kinds; the main window calls it once before the device list is
// read. Titles take the language active at that moment. Later calls change nothing.
void registerConnectionKinds();

// A new, closed transport of that kind, owned by the caller; null for an unknown kind.
Connection *connectionForKind(int id, bool serialAsync);
