#pragma once
// Settings on Windows: the registry itself, each call opening and closing its key.
//
// Names and text data pass through the wide-character functions: the logic's UTF-8
// becomes the UTF-16 the registry keeps, so regedit and other programs see the
// same text, and text a program stored through the ANSI functions (code page 936)
// reads back as the characters it meant. Other types pass as their bytes. Sizes
// the logic sees (the buffer it offers, the size needed) count the bytes it gets:
// UTF-8 for text.

#include "settings/RegistryBackend.h"

namespace lexora {

class WindowsRegistryBackend final : public RegistryBackend {
public:
    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override;
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override;
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override;
};

}  // namespace lexora
