// What the board API and the executor reach of the pens and the marking control records in
// libparam.so by name: the pen table's load and save, the extensions' tables for the downcast
// to MRPara, and the library's one instance of the vector of pens.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

class MarkingExports : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_library = dlopen("libparam.so", RTLD_NOW | RTLD_LOCAL); }
    static void *s_library;

    static void *const *vtableOf(const std::string &mangled)
    {
        return static_cast<void *const *>(dlsym(s_library, ("_ZTV" + mangled).c_str()));
    }
};

void *MarkingExports::s_library = nullptr;

TEST_F(MarkingExports, PenTableHoldsLoadThenSaveAndNoDestructor)
{
    ASSERT_NE(s_library, nullptr) << dlerror();
    for (const char *mangled : {"8PenArray", "10ParamArrayI8PenParamE"}) {
        auto *const *vtable = vtableOf(mangled);
        ASSERT_NE(vtable, nullptr) << mangled;
        EXPECT_EQ(vtable[2], dlsym(s_library, "_ZN10ParamArrayI8PenParamE4loadERK10SeriObject")) << mangled;
        EXPECT_EQ(vtable[3], dlsym(s_library, "_ZNK10ParamArrayI8PenParamE4saveER10SeriObject")) << mangled;
    }
}

TEST_F(MarkingExports, ExtensionsHoldDestructorCloneLoadSave)
{
    ASSERT_NE(s_library, nullptr) << dlerror();
    for (const std::string name : {"6MRPara", "15ProjectCtrlData", "13AxDivCtrlData", "18AxSupRulerCtrlData"}) {
        auto *const *vtable = vtableOf(name);
        ASSERT_NE(vtable, nullptr) << name;
        EXPECT_EQ(vtable[2], dlsym(s_library, ("_ZN" + name + "D1Ev").c_str())) << name;
        EXPECT_EQ(vtable[3], dlsym(s_library, ("_ZN" + name + "D0Ev").c_str())) << name;
        EXPECT_EQ(vtable[4], dlsym(s_library, ("_ZNK" + name + "5cloneEv").c_str())) << name;
        EXPECT_EQ(vtable[5], dlsym(s_library, ("_ZN" + name + "4loadERK10SeriObject").c_str())) << name;
        EXPECT_EQ(vtable[6], dlsym(s_library, ("_ZNK" + name + "4saveER10SeriObject").c_str())) << name;
        EXPECT_NE(dlsym(s_library, ("_ZTI" + name).c_str()), nullptr) << name;
    }
}

TEST_F(MarkingExports, NamesOtherLibrariesCall)
{
    ASSERT_NE(s_library, nullptr) << dlerror();
    const char *const names[] = {
        "_ZN8PenArrayC1Ei",                             // PenArray::PenArray(int)
        "_ZN8PenParamC1Ev",                             // PenParam::PenParam()
        "_ZN12MarkCtrlDataC1Ev",                        // MarkCtrlData::MarkCtrlData()
        "_ZNK11markContext18shouldContinueMarkEv",      // markContext::shouldContinueMark() const
        "_ZNKSt6vectorI8PenParamSaIS0_EE4sizeEv",       // std::vector<PenParam>::size() const
        "_ZNSt6vectorI8PenParamSaIS0_EEixEm",           // std::vector<PenParam>::operator[](unsigned long)
        "_ZNSt6vectorI8PenParamSaIS0_EE6resizeEm",      // std::vector<PenParam>::resize(unsigned long)
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
}

} // namespace
