#pragma once

// Marks what libparam.so exports; everything else stays hidden. Whole classes carry it so that
// their vtables and typeinfo are exported too.
#define PARAM_API __attribute__((visibility("default")))
