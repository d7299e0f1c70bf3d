// libqrx2dllx64.so as the program meets it: loaded by file name, every name of the export
// table resolves, the dynamic symbol table holds exactly those names, and the library can be
// stopped and unloaded while a card runs a list.
#include "SdkExports.h"
#include "SimGalvoBoard.h"
#include "UsbBackend.h"
#include "WorkingFolder.h"

#include "Qrx2dllx64.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

// The names of the table, made as the library makes its exports.
std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
#define QRX_TWIN(name, notStarted, params, args)                                                                  \
    names.push_back(#name);                                                                                       \
    names.push_back("n_" #name);
#define QRX_TWIN0(name, notStarted) QRX_TWIN(name, notStarted, (), ())
#define QRX_SOLO(name, notStarted, params, args) names.push_back(#name);
#include "QrxExportTable.h"
#undef QRX_TWIN
#undef QRX_TWIN0
#undef QRX_SOLO
    return names;
}

// Runs the test in a scratch folder, where the library writes its ./logs/.
class QrxExports : public testing::Test
{
protected:
    void TearDown() override { UsbBackend::install(nullptr); }
    WorkingFolder folder;
};

template <typename F>
F resolve(void *handle, const char *name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

TEST_F(QrxExports, EveryTableNameResolvesAndTheProgramsMissingPairDoesNot)
{
    void *handle = dlopen("libqrx2dllx64.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const std::vector<std::string> names = tableNames();
    EXPECT_EQ(names.size(), 218u);
    for (const std::string &name : names)
        EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
    EXPECT_EQ(dlsym(handle, "write_da_x"), nullptr);
    EXPECT_EQ(dlsym(handle, "n_write_da_x"), nullptr);
    // Unstarted, through the program's pointer types.
    EXPECT_EQ(resolve<QrxFn_read_io_port>(handle, "read_io_port")(), 0xFFFF);
    EXPECT_EQ(resolve<QrxFn_n_set_laser_pulses>(handle, "n_set_laser_pulses")(0, 1, 2, 3), 0x230000);
    dlclose(handle);
}

TEST_F(QrxExports, TheDynamicSymbolTableHoldsExactlyTheTable)
{
    const std::vector<std::string> names = tableNames();
    const std::set<std::string> expected(names.begin(), names.end());
    EXPECT_EQ(expected.size(), names.size());
    std::set<std::string> defined = sdkexports::definedNames(ZT_SDK_QRX_FILE);
    // The transport's parameter records are made inline from the transfer library's header.
    for (const char *record : {"TransferParamBase", "UdpControlParam", "UsbControlParam"}) {
        for (const char *kind : {"vtable for ", "typeinfo for ", "typeinfo name for "})
            defined.erase(std::string(kind) + record);
    }
    for (const std::string &name : expected)
        EXPECT_TRUE(defined.count(name)) << "not exported: " << name;
    for (const std::string &name : defined)
        EXPECT_TRUE(expected.count(name)) << "exported beyond the table: " << name;
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_QRX_FILE "'");
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libqrx2dllx64.so]"), std::string::npos) << dynamic;
}

TEST_F(QrxExports, StoppingDuringARunEndsTheWorkerBeforeTheLibraryUnloads)
{
    SimGalvoBoard board;
    SimUsbBackend::Entry entry;
    entry.board = &board;
    UsbBackend::install(std::make_shared<SimUsbBackend>(std::vector<SimUsbBackend::Entry>{entry}));
    for (int round = 0; round < 2; ++round) {
        void *handle = dlopen("libqrx2dllx64.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        ASSERT_EQ(resolve<QrxFn_init_dll>(handle, "init_dll")(), 0);
        ASSERT_EQ(resolve<QrxFn_set_start_list>(handle, "set_start_list")(1), 0);
        ASSERT_EQ(resolve<QrxFn_long_delay>(handle, "long_delay")(5), 0);
        // A jump to itself: the list runs until something ends it.
        ASSERT_EQ(resolve<QrxFn_list_jump_rel>(handle, "list_jump_rel")(-1), 0);
        ASSERT_EQ(resolve<QrxFn_set_end_of_list>(handle, "set_end_of_list")(), 0);
        ASSERT_EQ(resolve<QrxFn_execute_list>(handle, "execute_list")(1), 0);
        int bits = 0;
        resolve<QrxFn_read_status>(handle, "read_status")(&bits);
        EXPECT_EQ(bits & 0x100, 0x100);
        ASSERT_EQ(resolve<QrxFn_free_dll>(handle, "free_dll")(), 0);
        // Nothing of the library runs any more: unloading it is safe.
        EXPECT_EQ(dlclose(handle), 0);
    }
}

} // namespace
