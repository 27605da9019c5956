// The settings store of this platform against one table of cases: the same
// values, names and sizes, whichever store keeps them.

#include "ContractBackends.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lexora::testing {
namespace {

using Data = std::vector<std::uint8_t>;

// Copies every byte of the view, embedded NULs included. A string_view built with an explicit
// length keeps those NULs, and also the literal's own terminator when the length counts it.
Data Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Each test gets a fresh store from MakeSettingsStore, and store() is the backend it writes to.
// Key() joins a name below the store's base key with a backslash: Key("Other") is BaseKey()
// followed by \Other.
class SettingsStoreContract : public ::testing::Test {
protected:
    RegistryBackend& store() { return under_->Backend(); }
    std::string Key(std::string_view below = "LexoraDict") const { return under_->BaseKey() + "\\" + std::string(below); }

    std::unique_ptr<SettingsStoreUnderTest> under_ = MakeSettingsStore();
};

struct StoredCase {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

TEST_F(SettingsStoreContract, EveryValueTypeReadsBackAsWritten)
{
    // Lengths are given explicitly so that terminating NULs are part of the stored data. The
    // Chinese case counts 6 bytes for Lexora, 9 for the three characters in UTF-8 and 1 for the
    // NUL, 16 in all. Every case fits the 1024-byte buffer, so each query reads the whole value.
    const std::vector<StoredCase> cases = {
        {"text", 1, Bytes(std::string_view("C:\\Program Files\\x\0", 20))},
        {"text of no bytes", 1, {}},
        {"Chinese text", 1, Bytes(std::string_view("Lexora桌面版\0", 16))},
        {"expandable text", 2, Bytes(std::string_view("%WINDIR%\\temp\0", 14))},
        {"bytes", 3, {0x00, 0x01, 0xFE, 0xFF}},
        {"integer", 4, {0x01, 0x00, 0x00, 0x00}},
        {"negative integer", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"big-endian integer", 5, {0x00, 0x00, 0x12, 0x34}},
        {"multi-string", 7, Bytes(std::string_view("a\0bc\0\0", 6))},
        {"no type", 0, {0x42}},
        {"a type the program never writes (64-bit integer)", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes a value named after itself, so no case overwrites another.
        ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), c.what, c.type, c.data));
        const RegistryQuery query = store().QueryValue(RootKey::CurrentUser, Key(), c.what, 1024);
        ASSERT_EQ(query.status, RegistryQuery::Status::Ok);
        EXPECT_EQ(query.type, c.type);
        EXPECT_EQ(query.data, c.data);
        // requiredSize equals the data size even when the read succeeds.
        EXPECT_EQ(query.requiredSize, c.data.size());
    }
}

TEST_F(SettingsStoreContract, KeyAndValueNamesIgnoreLetterCase)
{
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key("LexoraDict"), "height", 4, Data{0x10, 0x13, 0, 0}));
    // Both the key and the value are looked up in other capitals than they were written with.
    const RegistryQuery query = store().QueryValue(RootKey::CurrentUser, Key("LEXORADICT"), "Height", 1024);
    ASSERT_EQ(query.status, RegistryQuery::Status::Ok);
    EXPECT_EQ(query.data, (std::vector<std::uint8_t>{0x10, 0x13, 0, 0}));

    // One value under either spelling: writing "Height" replaces "height".
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "Height", 4, Data{0x20, 0, 0, 0}));
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key(), "height", 1024).data,
              (std::vector<std::uint8_t>{0x20, 0, 0, 0}));
}

TEST_F(SettingsStoreContract, AbsentKeysAndValuesAreNotFound)
{
    // This runs before anything is written, so the key itself may not exist yet.
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key(), "Width", 1024).status, RegistryQuery::Status::NotFound);
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "Width", 4, Data{0xC4, 0x1D, 0, 0}));
    // The key now exists but holds no value of that name.
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key(), "Top", 1024).status, RegistryQuery::Status::NotFound);
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key("Other"), "Width", 1024).status,
              RegistryQuery::Status::NotFound);
    // The two roots are apart.
    EXPECT_EQ(store().QueryValue(RootKey::LocalMachine, Key(), "Width", 1024).status,
              RegistryQuery::Status::NotFound);
}

TEST_F(SettingsStoreContract, TheTwoRootsKeepTheirOwnValues)
{
    // The same key path is written under both roots, and each root must keep its own value.
    const std::string run = Key("Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_TRUE(store().SetValue(RootKey::LocalMachine, run, "LexoraDict", 1, Bytes(std::string_view("m\0", 2))));
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, run, "LexoraDict", 1, Bytes(std::string_view("u\0", 2))));
    EXPECT_EQ(store().QueryValue(RootKey::LocalMachine, run, "LexoraDict", 1024).data, Bytes(std::string_view("m\0", 2)));
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, run, "LexoraDict", 1024).data, Bytes(std::string_view("u\0", 2)));
}

struct SizeCase {
    const char* what;
    std::string text;  // stored as text with its terminating NUL
    std::size_t buffer;
    bool fits;
};

TEST_F(SettingsStoreContract, AValueLargerThanTheBufferReportsTheSizeItNeeds)
{
    // Each text is stored with one NUL added. 1023 x's make 1024 bytes and fit, while 1024 x's
    // make 1025 and need MoreData. 400 copies of two 3-byte characters make 2401 bytes. A
    // zero-byte buffer is too small even for the 2 bytes of "a" and its NUL.
    const std::vector<SizeCase> cases = {
        {"exactly the buffer", std::string(1023, 'x'), 1024, true},
        {"one byte more", std::string(1024, 'x'), 1024, false},
        {"far beyond the first buffer", std::string(5000, 'y'), 1024, false},
        {"Chinese beyond the first buffer", [] {
             std::string text;
             for (int i = 0; i < 400; ++i) text += "桌面";
             return text;
         }(), 1024, false},
        {"a buffer of no bytes", "a", 0, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> data = Bytes(c.text);
        data.push_back(0);
        ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "AppPath", 1, data));
        const RegistryQuery first = store().QueryValue(RootKey::CurrentUser, Key(), "AppPath", c.buffer);
        // The needed size is reported whether or not the value fits.
        EXPECT_EQ(first.requiredSize, data.size());
        if (c.fits) {
            EXPECT_EQ(first.status, RegistryQuery::Status::Ok);
            EXPECT_EQ(first.data, data);
            continue;
        }
        EXPECT_EQ(first.status, RegistryQuery::Status::MoreData);
        // A read that does not fit returns no partial data.
        EXPECT_TRUE(first.data.empty());
        // Asking again with the reported size must succeed, as a caller retrying after MoreData
        // would.
        const RegistryQuery second = store().QueryValue(RootKey::CurrentUser, Key(), "AppPath", first.requiredSize);
        ASSERT_EQ(second.status, RegistryQuery::Status::Ok);
        EXPECT_EQ(second.type, 1u);
        EXPECT_EQ(second.data, data);
    }
}

TEST_F(SettingsStoreContract, ALongTextReadsWholeThroughTheSettingsClass)
{
    // The settings class is built over the same backend. Its second argument is a callback that
    // answers nullopt for every name.
    clsRegistry registry(store(), [](const std::string&) { return std::nullopt; });
    // 3 + 3000 + 1 bytes plus 6 UTF-8 bytes for the two characters make 3010 bytes, longer than
    // any 1024-byte buffer.
    const std::string path = "C:\\" + std::string(3000, 'p') + "\\词典";
    ASSERT_TRUE(registry.SetRegistryValue(RootKey::CurrentUser, Key(), "AppPath", path));
    EXPECT_EQ(registry.GetRegistryValue(RootKey::CurrentUser, Key(), "AppPath", std::string()), RegistryValue(path));
}

TEST_F(SettingsStoreContract, DeletingRemovesOneValueAndReportsWhetherItWasThere)
{
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "AutoStart", 4, Data{1, 0, 0, 0}));
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "AutoPlay", 4, Data{1, 0, 0, 0}));

    // Deleting also ignores letter case and removes only the named value.
    EXPECT_TRUE(store().DeleteValue(RootKey::CurrentUser, Key(), "AUTOSTART"));
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key(), "AutoStart", 1024).status,
              RegistryQuery::Status::NotFound);
    EXPECT_EQ(store().QueryValue(RootKey::CurrentUser, Key(), "AutoPlay", 1024).status, RegistryQuery::Status::Ok);

    EXPECT_FALSE(store().DeleteValue(RootKey::CurrentUser, Key(), "AutoStart"));  // gone already
    // A missing key and the other root both report false rather than an error.
    EXPECT_FALSE(store().DeleteValue(RootKey::CurrentUser, Key("Missing"), "AutoPlay"));
    EXPECT_FALSE(store().DeleteValue(RootKey::LocalMachine, Key(), "AutoPlay"));
}

TEST_F(SettingsStoreContract, WritingAgainReplacesTypeAndData)
{
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "OnTop", 4, Data{1, 0, 0, 0}));
    ASSERT_TRUE(store().SetValue(RootKey::CurrentUser, Key(), "OnTop", 1, Bytes(std::string_view("yes\0", 4))));
    const RegistryQuery query = store().QueryValue(RootKey::CurrentUser, Key(), "OnTop", 1024);
    EXPECT_EQ(query.type, 1u);
    // The second write's type and bytes replace the first's entirely.
    EXPECT_EQ(query.data, Bytes(std::string_view("yes\0", 4)));
}

}  // namespace
}  // namespace lexora::testing
