#pragma once

// Marks what libtransfer.so exports; everything else stays hidden. Whole classes carry it so that
// their vtables and typeinfo are exported too.
#define TRANSFER_API __attribute__((visibility("default")))
