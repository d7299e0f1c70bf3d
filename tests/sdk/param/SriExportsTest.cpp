// Readable classes built elsewhere derive from SriBase: its virtual operations keep their
// places (the destructor's two entries, then Read, then AddProps), and the handlers override
// Read in the same slot.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

TEST(SriExports, ReadableObjectsKeepTheirVirtualSlots)
{
    void *handle = dlopen("libparam.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    struct Case
    {
        const char *mangled;
        const char *readOwner; // the class whose Read fills slot 2
    };
    const Case cases[] = {
        {"7SriBase", "7SriBase"}, {"9SriMemory", "9SriMemory"}, {"8SriWchar", "8SriWchar"},
        {"8SriProxy", "8SriProxy"}, {"10TolWString", "10TolWString"},
    };
    for (const Case &c : cases) {
        const std::string name = c.mangled;
        auto *const *vtable = static_cast<void *const *>(dlsym(handle, ("_ZTV" + name).c_str()));
        ASSERT_NE(vtable, nullptr) << name;
        // A vtable starts with the offset to the top and the typeinfo; the slots follow.
        EXPECT_EQ(vtable[2], dlsym(handle, ("_ZN" + name + "D1Ev").c_str())) << name;
        EXPECT_EQ(vtable[3], dlsym(handle, ("_ZN" + name + "D0Ev").c_str())) << name;
        EXPECT_EQ(vtable[4], dlsym(handle, ("_ZN" + std::string(c.readOwner) + "4ReadEP7SriFile").c_str())) << name;
        EXPECT_EQ(vtable[5], dlsym(handle, "_ZN7SriBase8AddPropsEv")) << name;
    }
    dlclose(handle);
}
