// What the executor and the board API reach of the records in libparam.so by name: the axis
// records' tables of load and save, the extension base's typeinfo for their downcasts, and the
// library's one instance of the vector of axes.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

class RecordExports : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_library = dlopen("libparam.so", RTLD_NOW | RTLD_LOCAL); }
    static void *s_library;
};

void *RecordExports::s_library = nullptr;

TEST_F(RecordExports, AxisTablesHoldLoadThenSaveAndNoDestructor)
{
    ASSERT_NE(s_library, nullptr) << dlerror();
    struct Table
    {
        const char *mangled;
        const char *load;
        const char *save;
    };
    const Table tables[] = {
        {"11AxisSetting", "_ZN11AxisSetting4loadERK10SeriObject", "_ZNK11AxisSetting4saveER10SeriObject"},
        {"11AxisRunData", "_ZN11AxisRunData4loadERK10SeriObject", "_ZNK11AxisRunData4saveER10SeriObject"},
        {"10ExtAxisPar", "_ZN10ExtAxisPar4loadERK10SeriObject", "_ZNK10ExtAxisPar4saveER10SeriObject"},
        {"10ParamArrayI10ExtAxisParE", "_ZN10ParamArrayI10ExtAxisParE4loadERK10SeriObject",
         "_ZNK10ParamArrayI10ExtAxisParE4saveER10SeriObject"},
    };
    for (const Table &t : tables) {
        auto *const *vtable = static_cast<void *const *>(dlsym(s_library, (std::string("_ZTV") + t.mangled).c_str()));
        ASSERT_NE(vtable, nullptr) << t.mangled;
        // Slots 0 and 1 are the offset and the typeinfo; the operations follow.
        EXPECT_EQ(vtable[2], dlsym(s_library, t.load)) << t.mangled;
        EXPECT_EQ(vtable[3], dlsym(s_library, t.save)) << t.mangled;
        EXPECT_EQ(dlsym(s_library, (std::string("_ZN") + t.mangled + "D0Ev").c_str()), nullptr) << t.mangled;
    }
}

TEST_F(RecordExports, NamesOtherLibrariesCall)
{
    ASSERT_NE(s_library, nullptr) << dlerror();
    const char *const names[] = {
        "_ZTI8ExtParam",                                 // typeinfo for ExtParam
        "_ZTV8ExtParam",                                 // vtable for ExtParam
        "_ZN10GalvoParam13setResolutionEi",              // GalvoParam::setResolution(int)
        "_ZN10GalvoParamD1Ev",                           // GalvoParam::~GalvoParam()
        "_ZN11GalvoCalParC1Ev",                          // GalvoCalPar::GalvoCalPar()
        "_ZN11GalvoCalParaSERKS_",                       // GalvoCalPar::operator=(GalvoCalPar const&)
        "_ZN11AxisSettingC1Ev",                          // AxisSetting::AxisSetting()
        "_ZN15ExtAxisParArrayC1Ei",                      // ExtAxisParArray::ExtAxisParArray(int)
        "_ZNKSt6vectorI10ExtAxisParSaIS0_EE4sizeEv",     // std::vector<ExtAxisPar>::size() const
        "_ZNKSt6vectorI10ExtAxisParSaIS0_EEixEm",        // std::vector<ExtAxisPar>::operator[](unsigned long) const
        "_ZNKSt6vectorI10ExtAxisParSaIS0_EE2atEm",       // std::vector<ExtAxisPar>::at(unsigned long) const
        "_ZNSt6vectorI10ExtAxisParSaIS0_EE9push_backERKS0_", // std::vector<ExtAxisPar>::push_back(ExtAxisPar const&)
        "_ZNSt6vectorI10ExtAxisParSaIS0_EE7reserveEm",   // std::vector<ExtAxisPar>::reserve(unsigned long)
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
}

} // namespace
