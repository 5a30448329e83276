/*
 * Checks in a private registry that reading a number refuses other values with a distinct error,
 * and that a copied key has a handle of its own. Each test creates its key below the private
 * registry, which therefore has to exist first and outlive the key.
 */
#include "lib/libhelper/registry_helper.h"

#include "tests/support/captured_diagnostics.h"
#include "tests/support/private_registry.h"

#include <gtest/gtest.h>

namespace tesmar::test {
namespace {

TEST(RegistryHelper, ReadsOnlyADword)
{
    const private_registry registry;
    EXPECT_FALSE(openUserKey(L"Values", KEY_READ));
    const reg_key key = createUserKey(L"Values");
    // In two-byte characters with a terminator, "1" fills four bytes just as a DWORD does, so its
    // type alone gives it away; "123" is too long as well.
    writeString(key, L"short", L"1");
    writeString(key, L"long", L"123");
    writeDword(key, L"number", 0xCAFE);

    uint32_t value = 0;
    EXPECT_EQ(readDword(key, L"short", value), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(readDword(key, L"long", value), ERROR_MORE_DATA);
    EXPECT_EQ(readDword(key, L"absent", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword(key, L"number", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0xCAFEU);
}

TEST(RegistryHelper, ACopyOutlivesTheKeyThatItWasMadeFrom)
{
    const private_registry registry;
    reg_key original = createUserKey(L"Values");
    // Kept as a bare value, which names no open key once closeKey has run.
    HKEY closed = original.get();
    reg_key copy;
    copy = original;
    // Assigning the copy to itself must not close its key, or the write below fails.
    copy = *std::addressof(copy);
    original.closeKey();
    EXPECT_EQ(writeDword(copy, L"number", 1), ERROR_SUCCESS);

    HKEY target = nullptr;
    // The two calls together may report once. The text includes the check's position in its source
    // file, so edits above that check change it.
    EXPECT_EQ(diagnosticsOf([&] {
                  duplicateKey(static_cast<HKEY>(INVALID_HANDLE_VALUE), target);
                  duplicateKey(closed, target);
              }),
              "TesmarTransform: check failed: dup_res != 0, file registry_helper, line 219\n");
    EXPECT_EQ(target, nullptr);
}

} // namespace
} // namespace tesmar::test
