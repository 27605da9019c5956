#include "settings/MemoryRegistryBackend.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto kUser = RootKey::CurrentUser;
const std::string kKey = "Software\\Norvex\\LexoraDict";

Bytes BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Text as stored: its bytes and the terminating NUL.
Bytes Terminated(std::string_view text)
{
    Bytes data = BytesOf(text);
    data.push_back(0);
    return data;
}

// Records the buffer size of every query, to show the 1024-byte first query and the second one.
class RecordingBackend final : public RegistryBackend {
public:
    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override
    {
        bufferSizes.push_back(bufferSize);
        return memory.QueryValue(root, key, name, bufferSize);
    }
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override
    {
        return memory.SetValue(root, key, name, type, data);
    }
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override
    {
        return memory.DeleteValue(root, key, name);
    }

    MemoryRegistryBackend memory;
    std::vector<std::size_t> bufferSizes;
};

class RegistryTest : public ::testing::Test {
protected:
    RegistryQuery Raw(const std::string& name) { return backend_.memory.QueryValue(kUser, kKey, name, 1 << 20); }

    RecordingBackend backend_;
    std::map<std::string, std::string> environment_{{"WINDIR", "C:\\WINDOWS"}, {"HOME", "/home/u"}};
    clsRegistry registry_{backend_, [this](const std::string& name) -> std::optional<std::string> {
                              const auto it = environment_.find(name);
                              return it == environment_.end() ? std::nullopt : std::optional(it->second);
                          }};
};

TEST_F(RegistryTest, WritesStoreTheTypeAndBytesChosenByTheValuePassed)
{
    struct Case {
        const char* name;
        RegistryData value;
        int flag;
        RegType type;
        Bytes data;
    };
    const Case cases[] = {
        {"short", std::int16_t{1}, 0, RegType::Dword, {1, 0, 0, 0}},
        {"negative short", std::int16_t{-2}, 0, RegType::Dword, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"long", std::int32_t{7620}, 0, RegType::Dword, {0xC4, 0x1D, 0, 0}},
        {"byte", std::uint8_t{200}, 0, RegType::Dword, {200, 0, 0, 0}},
        {"text", std::string("C:\\Program Files\\x"), 0, RegType::Sz, Terminated("C:\\Program Files\\x")},
        {"empty text", std::string(), 0, RegType::Sz, {0}},
        {"flag 1", std::string("%WINDIR%\\temp"), 1, RegType::ExpandSz, Terminated("%WINDIR%\\temp")},
        {"flag 2", std::string("a\0b", 3), 2, RegType::MultiSz, {'a', 0, 'b', 0, 0}},
        {"other flag", std::string("x"), 5, RegType::Sz, {'x', 0}},
        {"flag on a number", std::int32_t{3}, 1, RegType::Dword, {3, 0, 0, 0}},
        {"bytes", Bytes{0, 1, 0xFF}, 0, RegType::Binary, {0, 1, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(registry_.SetRegistryValue(kUser, kKey, c.name, c.value, c.flag));
        const RegistryQuery stored = Raw(c.name);
        ASSERT_EQ(stored.status, RegistryQuery::Status::Ok);
        EXPECT_EQ(stored.type, static_cast<std::uint32_t>(c.type));
        EXPECT_EQ(stored.data, c.data);
    }
}

TEST_F(RegistryTest, ReadsConvertByTheStoredType)
{
    const RegistryValue kDefault = std::string("default");
    struct Case {
        const char* name;
        std::uint32_t type;
        Bytes data;
        RegistryValue expected;
    };
    const Case cases[] = {
        {"sz", 1, Terminated("C:\\Program Files\\x"), std::string("C:\\Program Files\\x")},
        {"zero-byte sz", 1, {}, std::string()},
        {"sz without its NUL keeps every character", 1, BytesOf("abc"), std::string("abc")},
        {"expand sz", 2, Terminated("%WINDIR%\\temp"), std::string("C:\\WINDOWS\\temp")},
        {"expand sz, unknown and repeated names", 2, Terminated("%NOPE%/%HOME%%HOME%/100%"),
         std::string("%NOPE%//home/u/home/u/100%")},
        {"expand sz, an unknown name is copied whole", 2, Terminated("%NOPE%HOME%"), std::string("%NOPE%HOME%")},
        {"dword", 4, {0xC4, 0x1D, 0, 0}, std::int32_t{7620}},
        {"negative dword", 4, {0xFF, 0xFF, 0xFF, 0xFF}, std::int32_t{-1}},
        {"big-endian dword", 5, {0, 0, 0x1D, 0xC4}, std::int32_t{7620}},
        {"big-endian sign", 5, {0x80, 0, 0, 1}, std::int32_t{static_cast<std::int32_t>(0x80000001u)}},
        {"multi sz", 7, {'a', 0, 'b', 'c', 0, 0}, std::string("a\0bc", 4)},
        {"empty multi sz", 7, {0, 0}, std::string()},
        {"none", 0, BytesOf("abc"), kDefault},
        {"binary", 3, {1, 2, 3}, kDefault},
        {"link", 6, BytesOf("abc"), kDefault},
        {"resource list", 8, {1, 2}, kDefault},
        {"qword", 11, {1, 0, 0, 0, 0, 0, 0, 0}, kDefault},
        {"unknown number", 0x7FFF, {1}, kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend_.memory.SetValue(kUser, kKey, c.name, c.type, c.data);
        EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, c.name, kDefault), c.expected);
    }
}

TEST_F(RegistryTest, AbsentKeyOrValueGivesTheDefault)
{
    EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, "Width", std::int32_t{7620}), RegistryValue(std::int32_t{7620}));
    registry_.SetRegistryValue(kUser, kKey, "Other", std::int32_t{1});
    EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, "Width", std::int32_t{7620}), RegistryValue(std::int32_t{7620}));
    EXPECT_EQ(registry_.GetRegistryValue(RootKey::LocalMachine, kKey, "Other", std::int32_t{5}),
              RegistryValue(std::int32_t{5}));
    EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, "Width"), RegistryValue());
}

TEST_F(RegistryTest, TextLongerThanTheFirstBufferIsReadWholeByASecondQuery)
{
    struct Case {
        std::size_t length;  // text bytes; the stored data holds one more, the NUL
        std::vector<std::size_t> bufferSizes;
    };
    const Case cases[] = {
        {1023, {1024}},
        {1024, {1024, 1025}},
        {70000, {1024, 70001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        text.back() = 'y';
        registry_.SetRegistryValue(kUser, kKey, "Long", text);
        backend_.bufferSizes.clear();
        EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, "Long", std::string()), RegistryValue(text));
        EXPECT_EQ(backend_.bufferSizes, c.bufferSizes);
    }
}

TEST_F(RegistryTest, ValueNamesIgnoreLetterCase)
{
    registry_.SetRegistryValue(kUser, kKey, "height", std::int32_t{4000});
    EXPECT_EQ(registry_.GetRegistryValue(kUser, "software\\NORVEX\\lexoradict", "Height", std::int32_t{4860}),
              RegistryValue(std::int32_t{4000}));
    registry_.SetRegistryValue(kUser, kKey, "HEIGHT", std::int32_t{5000});
    EXPECT_EQ(registry_.GetRegistryValue(kUser, kKey, "height", std::int32_t{4860}), RegistryValue(std::int32_t{5000}));
}

TEST_F(RegistryTest, DeletingAnAbsentValueReturnsFalseAndChangesNothing)
{
    const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::string other = "/bin/other";
    EXPECT_FALSE(registry_.DeleteRegistryValueOrKey(RootKey::LocalMachine, run, "LexoraDict"));
    registry_.SetRegistryValue(RootKey::LocalMachine, run, "Other", other);
    EXPECT_FALSE(registry_.DeleteRegistryValueOrKey(RootKey::LocalMachine, run, "LexoraDict"));
    EXPECT_EQ(registry_.GetRegistryValue(RootKey::LocalMachine, run, "Other"), RegistryValue(other));

    registry_.SetRegistryValue(RootKey::LocalMachine, run, "LexoraDict", std::string("/opt/l/lexoradict -bg"));
    EXPECT_TRUE(registry_.DeleteRegistryValueOrKey(RootKey::LocalMachine, run, "lexoradict"));
    EXPECT_EQ(registry_.GetRegistryValue(RootKey::LocalMachine, run, "LexoraDict", std::int32_t{0}),
              RegistryValue(std::int32_t{0}));
    EXPECT_EQ(registry_.GetRegistryValue(RootKey::LocalMachine, run, "Other"), RegistryValue(other));
}

TEST(RegistryHelpersTest, ReverseByteOrderSwapsAllFourBytes)
{
    EXPECT_EQ(clsRegistry::ReverseByteOrder(0x01020304), 0x04030201);
    EXPECT_EQ(clsRegistry::ReverseByteOrder(static_cast<std::int32_t>(0xC41D0000u)), 0x00001DC4);
    EXPECT_EQ(clsRegistry::ReverseByteOrder(-1), -1);
}

}  // namespace
}  // namespace lexora
