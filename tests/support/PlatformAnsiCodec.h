#pragma once
// The code page 936 backend of the platform the tests run on: the logic's tests
// convert text as the program does there.

#ifdef _WIN32
#include "windows/WindowsAnsiCodec.h"
#else
#include "linux/IconvAnsiCodec.h"
#endif

namespace lexora {

#ifdef _WIN32
using PlatformAnsiCodec = WindowsAnsiCodec;
#else
using PlatformAnsiCodec = IconvAnsiCodec;
#endif

}  // namespace lexora
