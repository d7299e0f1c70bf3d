#pragma once

// Marks what libutils.so exports; everything else stays hidden. Whole classes carry it so that
// their vtables, typeinfo and the exceptions that cross the boundary are exported too.
#define UTILS_API __attribute__((visibility("default")))
