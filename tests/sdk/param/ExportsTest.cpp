// libparam.so as the program meets it: loaded by file name from the program's folder, with
// exactly the committed interface visible. This program does not link the library.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

class ParamExports : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_handle = dlopen("libparam.so", RTLD_NOW | RTLD_LOCAL); }

    static void *s_handle;
};

void *ParamExports::s_handle = nullptr;

} // namespace

TEST_F(ParamExports, LoadsByFileName)
{
    ASSERT_NE(s_handle, nullptr) << dlerror();
}

TEST_F(ParamExports, InterfaceNamesResolve)
{
    ASSERT_NE(s_handle, nullptr);
    const char *const names[] = {
        "_ZN10SeriObjectC1ERKN5utils8JsonLoadE",                 // SeriObject::SeriObject(utils::JsonLoad const&)
        "_ZN10SeriObjectC1ERKN5utils8JsonSaveE",                 // SeriObject::SeriObject(utils::JsonSave const&)
        "_ZNK10SeriObject13getSeriObjectEPKcRS_",                // SeriObject::getSeriObject(char const*, SeriObject&) const
        "_ZN10SeriObject3setEPKcRKd",                            // SeriObject::set(char const*, double const&)
        "_ZN9SeriArray3addEd",                                   // SeriArray::add(double)
        "_ZNK12SeriDocument11writeToFileERKN5utils4pathE10SeriOption", // SeriDocument::writeToFile(...) const
        "_ZN12SeriDocument12readFromFileERKN5utils4pathE",      // SeriDocument::readFromFile(utils::path const&)
        "_ZN8SeriInfo4loadERK10SeriObject",                      // SeriInfo::load(SeriObject const&)
        "_ZNK7Variant4saveER10SeriObject",                       // Variant::save(SeriObject&) const
        "_ZTV10SeriObject",                                      // vtable for SeriObject
        "_ZTI12SeriDocument",                                    // typeinfo for SeriDocument
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(s_handle, name), nullptr) << name;
}

TEST_F(ParamExports, DocumentKeysStayHidden)
{
    ASSERT_NE(s_handle, nullptr);
    EXPECT_EQ(dlsym(s_handle, "_ZN5param11documentKeyEj"), nullptr); // param::documentKey(unsigned int)
}

// Callers in other libraries build these containers on their own stack and derive from them:
// the destructor is their one virtual operation (two entries: complete and deleting).
TEST_F(ParamExports, ContainersHaveOnlyTheDestructorVirtual)
{
    ASSERT_NE(s_handle, nullptr);
    const char *const classes[] = {"10SeriObject", "9SeriArray", "12SeriDocument", "7Variant"};
    for (const char *name : classes) {
        auto *const *vtable = static_cast<void *const *>(dlsym(s_handle, (std::string("_ZTV") + name).c_str()));
        ASSERT_NE(vtable, nullptr) << name;
        EXPECT_EQ(vtable[2], dlsym(s_handle, (std::string("_ZN") + name + "D1Ev").c_str())) << name;
        EXPECT_EQ(vtable[3], dlsym(s_handle, (std::string("_ZN") + name + "D0Ev").c_str())) << name;
    }
}

TEST_F(ParamExports, DynamicSectionNeedsUtilsAndNoQt)
{
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_PARAM_FILE "'");
    ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libutils.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libparam.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST_F(ParamExports, DefinedNamesMatchTheCommittedList)
{
    sdkexports::expectDefinedNamesMatchList(ZT_SDK_PARAM_FILE, ZT_SDK_PARAM_EXPORTS);
}
