#pragma once

// The device types of the DSP controllers register themselves from DspDescriptors.cpp. A program
// that links the library statically calls this once so that the linker keeps that file.
int dspDeviceTypeCount();
