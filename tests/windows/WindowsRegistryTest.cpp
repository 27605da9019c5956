// What the registry backend leaves in the registry, seen by other programs: the
// program's older releases read and wrote their values through the ANSI functions.

#include "windows/WideText.h"
#include "windows/WindowsAnsiCodec.h"
#include "windows/WindowsRegistryBackend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace lexora {
namespace {

class WindowsRegistryTest : public ::testing::Test {
protected:
    ~WindowsRegistryTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, WideFromUtf8(key_).c_str()); }

    const std::string key_ = "Software\\LexoraTests\\ansi-" + std::to_string(::GetCurrentProcessId());
    WindowsRegistryBackend backend_;
};

TEST_F(WindowsRegistryTest, TextIsStoredAsTheAnsiFunctionsReadAndWriteIt)
{
    ASSERT_EQ(::GetACP(), 936u) << "the tests run on a Chinese (PRC) system (LANG=zh_CN.UTF-8)";
    const WindowsAnsiCodec codec;
    for (const std::string text : {"C:\\Program Files\\Lexora桌面版", "价格€5", ""}) {
        SCOPED_TRACE(text);
        std::vector<std::uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        ASSERT_TRUE(backend_.SetValue(RootKey::CurrentUser, key_, "AppPath", 1, data));

        // An older release reads it through RegQueryValueExA: the code page 936 bytes.
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        const LONG read = ::RegQueryValueExA(key, "AppPath", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        ::RegCloseKey(key);
        ASSERT_EQ(read, ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(std::string(buffer), codec.Encode(text));

        // And what it wrote that way reads back as the same text.
        const std::string ansi = codec.Encode(text);
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key_.c_str(), "Version", REG_SZ, ansi.c_str(),
                                    static_cast<DWORD>(ansi.size() + 1)),
                  ERROR_SUCCESS);
        const RegistryQuery query = backend_.QueryValue(RootKey::CurrentUser, key_, "Version", 1024);
        ASSERT_EQ(query.status, RegistryQuery::Status::Ok);
        EXPECT_EQ(query.data, data);
    }
}

}  // namespace
}  // namespace lexora
