#pragma once

#include <cstdint>

// Result of an SDK operation: bits 16 to 31 the category, bits 0 to 15 the detail; 0 is the
// only success value.
enum SdkError : std::uint32_t {
    SdkError_Ok = 0,
    SdkError_Failed = 1,
    SdkError_SocketStartup = 0x100000,
    SdkError_PlatformService = 0x100001,
    SdkError_Timeout = 0x200001,
    SdkError_NothingReceived = 0x200002,
    SdkError_InvalidArgument = 0x210001,
    SdkError_OutOfRange = 0x220000,
    SdkError_NoMemory = 0x220001,
    SdkError_WriteFailed = 0x220003,
    SdkError_ReadFailed = 0x220004,
    SdkError_ServiceRunning = 0x220007,
    SdkError_NotPrepared = 0x230000,
    SdkError_NotStarted = 0x230001,
    SdkError_NotSupported = 0x230002,
    SdkError_NotFound = 0x230003,
    SdkError_NotOpen = 0x230004,
    SdkError_LoadFailed = 0x230005,
    SdkError_NotRegistered = 0x230006,
    SdkError_SocketNotReady = 0x230008,
    SdkError_AlreadyExists = 0x240000,
    SdkError_Duplicate = 0x240001,
    SdkError_AlreadyRegistered = 0x240007,
    SdkError_AlreadyStarted = 0x240008,
    SdkError_WrongMode = 0x260000,
    SdkError_WrongType = 0x260001,
    SdkError_OpenFailed = 0x270000,
    SdkError_ParseFailed = 0x270001,
    SdkError_EndOfData = 0x280001,
    SdkError_Busy = 0x280002,
};
