#pragma once

// Marks what libMvkCal.so exports; everything else stays hidden.
#define MVKCAL_API __attribute__((visibility("default")))
