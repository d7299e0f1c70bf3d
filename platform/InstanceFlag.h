#pragma once

// Whether this process started while no other instance of the program was running.
bool IsFirstInstance();
void SetFirstInstance(bool first);
