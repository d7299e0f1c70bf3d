#pragma once

// Marks what libexecutor.so exports; everything else stays hidden.
#define EXECUTOR_API __attribute__((visibility("default")))
