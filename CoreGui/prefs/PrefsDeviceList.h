#pragma once

// Device files are outside input: larger ones are refused unread.
constexpr qint64 MaxDeviceFileSize = 16 * 1024 * 1024;
