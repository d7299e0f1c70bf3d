#pragma once

#include "Qrx2dllx64.h"

#include <QString>

// The board library exports no write_da_x: its entries exist only to keep the table whole.
typedef int (*QrxFn_write_da_x)(int index, int value);
typedef int (*QrxFn_n_write_da_x)(int cardNo, int index, int value);

// The C functions of the board library the program looks up, in look-up order: each plain form
// is followed by its n_ twin where it has one.
#define QRX_API_TWIN(X, name) X(name) X(n_##name)
#define QRX_API_ENTRIES(X)                                                                          \
    X(init_dll) X(free_dll) QRX_API_TWIN(X, get_last_error) X(reset_error) X(count_cards)           \
    X(search_cards)                                                                                 \
    QRX_API_TWIN(X, get_serial_number) X(assign_card) X(remove_card) X(acquire_card)                \
    X(release_card) X(select_card)                                                                  \
    QRX_API_TWIN(X, set_start_list) QRX_API_TWIN(X, load_list) QRX_API_TWIN(X, load_sub)            \
    QRX_API_TWIN(X, sub_call) QRX_API_TWIN(X, load_char) QRX_API_TWIN(X, mark_text)                 \
    QRX_API_TWIN(X, mark_text_abs) QRX_API_TWIN(X, mark_char) QRX_API_TWIN(X, mark_char_abs)        \
    QRX_API_TWIN(X, get_list_pointer) QRX_API_TWIN(X, get_input_pointer)                            \
    QRX_API_TWIN(X, execute_list_pos) QRX_API_TWIN(X, execute_at_pointer)                           \
    QRX_API_TWIN(X, execute_list) QRX_API_TWIN(X, auto_change) QRX_API_TWIN(X, auto_change_pos)     \
    QRX_API_TWIN(X, start_loop) QRX_API_TWIN(X, quit_loop) QRX_API_TWIN(X, pause_list)              \
    QRX_API_TWIN(X, restart_list) QRX_API_TWIN(X, stop_execution) QRX_API_TWIN(X, read_status)      \
    QRX_API_TWIN(X, get_status)                                                                     \
    QRX_API_TWIN(X, write_io_port_mask) QRX_API_TWIN(X, read_io_port)                               \
    QRX_API_TWIN(X, get_io_status) QRX_API_TWIN(X, write_da_x) QRX_API_TWIN(X, write_io_port)       \
    QRX_API_TWIN(X, disable_laser) QRX_API_TWIN(X, enable_laser) QRX_API_TWIN(X, set_standby)       \
    QRX_API_TWIN(X, get_standby) QRX_API_TWIN(X, set_laser_pulses_ctrl)                             \
    QRX_API_TWIN(X, set_firstpulse_killer) QRX_API_TWIN(X, set_qswitch_delay)                       \
    QRX_API_TWIN(X, set_laser_mode) QRX_API_TWIN(X, set_laser_control)                              \
    QRX_API_TWIN(X, home_position) QRX_API_TWIN(X, goto_xy) QRX_API_TWIN(X, set_offset)             \
    QRX_API_TWIN(X, set_angle) QRX_API_TWIN(X, set_delay_mode) QRX_API_TWIN(X, set_jump_speed_ctrl) \
    QRX_API_TWIN(X, set_mark_speed_ctrl) QRX_API_TWIN(X, select_cor_table_list)                     \
    QRX_API_TWIN(X, long_delay) QRX_API_TWIN(X, set_end_of_list) QRX_API_TWIN(X, list_jump_pos)     \
    QRX_API_TWIN(X, list_jump_rel) QRX_API_TWIN(X, list_repeat) QRX_API_TWIN(X, list_until)         \
    QRX_API_TWIN(X, list_return) QRX_API_TWIN(X, write_io_port_mask_list)                           \
    QRX_API_TWIN(X, write_io_port_list) QRX_API_TWIN(X, write_da_x_list)                            \
    QRX_API_TWIN(X, laser_on_list) QRX_API_TWIN(X, set_laser_delays)                                \
    QRX_API_TWIN(X, set_standby_list) QRX_API_TWIN(X, set_laser_pulses)                             \
    QRX_API_TWIN(X, set_firstpulse_killer_list) QRX_API_TWIN(X, set_qswitch_delay_list)             \
    QRX_API_TWIN(X, set_wobble_mode) QRX_API_TWIN(X, mark_abs) QRX_API_TWIN(X, mark_rel)            \
    QRX_API_TWIN(X, jump_abs) QRX_API_TWIN(X, jump_rel) QRX_API_TWIN(X, set_offset_list)            \
    QRX_API_TWIN(X, set_angle_list) QRX_API_TWIN(X, set_mark_speed) QRX_API_TWIN(X, set_jump_speed) \
    QRX_API_TWIN(X, set_scanner_delays) QRX_API_TWIN(X, set_delay_mode_list)                        \
    QRX_API_TWIN(X, load_correction_file) QRX_API_TWIN(X, select_cor_table)                         \
    QRX_API_TWIN(X, set_manual_correction_params) QRX_API_TWIN(X, set_scanahead_params)             \
    QRX_API_TWIN(X, clear_mark_count) QRX_API_TWIN(X, get_mark_count)                               \
    QRX_API_TWIN(X, inc_mark_count) QRX_API_TWIN(X, set_laser_power) QRX_API_TWIN(X, set_axis_move) \
    QRX_API_TWIN(X, set_axis_tozero) QRX_API_TWIN(X, get_axis_status)                               \
    X(eth_set_search_cards_timeout) X(eth_count_cards) X(eth_search_cards)                          \
    X(eth_search_cards_range) X(eth_get_ip) X(eth_get_ip_search) QRX_API_TWIN(X, eth_set_static_ip) \
    QRX_API_TWIN(X, eth_get_static_ip) X(eth_assign_card_ip) X(eth_assign_card) X(eth_remove_card)

// The program's one table of the board library's C functions, filled by name when the library
// is loaded. An entry is meaningful only while the library is loaded; entries are not cleared
// on unload.
struct QrxApi
{
    bool loaded = false; // the library is held
#define QRX_API_FIELD(name) QrxFn_##name name = nullptr;
    QRX_API_ENTRIES(QRX_API_FIELD)
#undef QRX_API_FIELD

    // How many entries the table has, and how many of them are set.
    static int entryCount();
    int setEntryCount() const;
};

// The process-wide table.
QrxApi &qrxApi();

// 0: the library was loaded and the table filled; -2: it is already loaded (nothing changes);
// -1: it could not be loaded (the table is left alone; a later call tries again). The library
// "libqrx2dllx64.so" is looked for beside the program first, then by the ordinary search.
int loadQrxLibrary();
// Releases the library when it is held.
void unloadQrxLibrary();

// Test seams. A path loads that file in place of the ordinary places (empty: the ordinary
// places). A fill function stands in for a whole library: loading calls it on the table and
// holds no file (null: load files again).
void setQrxLibraryPath(const QString &path);
using QrxFakeLibrary = void (*)(QrxApi &api);
void setQrxFakeLibrary(QrxFakeLibrary fill);
