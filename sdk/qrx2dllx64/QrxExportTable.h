// The one table of the board API's exports: every C function, what it answers while the library
// is not started, its parameters and whether it has an n_ twin that takes the card number first.
// The exports, their twins and the program's function-pointer types are all made from it.
//
//   QRX_TWIN(name, notStarted, (parameters), (arguments))   plain form on the current card and n_name
//   QRX_TWIN0(name, notStarted)                             the same without parameters
//   QRX_SOLO(name, notStarted, (parameters), (arguments))   one form only
//
// notStarted -1: the export runs while the library is not started (it starts it).
//
// No include guard: the includer defines the three macros and includes it once per use.

// Frame and cards.
QRX_SOLO(init_dll, -1, (void), ())
QRX_SOLO(free_dll, 0x230000, (void), ())
QRX_TWIN0(get_last_error, 0x230000)
QRX_TWIN(reset_error, 0x230000, (int value), (value))
QRX_SOLO(count_cards, 0, (void), ())
QRX_SOLO(search_cards, 0, (void), ())
QRX_SOLO(assign_card, 0x230000, (int index, int card), (index, card))
QRX_SOLO(remove_card, 0x230000, (int card), (card))
QRX_SOLO(acquire_card, 0x230000, (int card), (card))
QRX_SOLO(release_card, 0x230000, (int card), (card))
QRX_SOLO(select_card, 0x230000, (int card), (card))
QRX_TWIN(get_serial_number, 0x230000, (char *buffer, int length), (buffer, length))
QRX_TWIN(load_correction_file, 0x230000, (const char *path, unsigned char useCorFile), (path, useCorFile))

// Lists and list items.
QRX_TWIN(set_start_list_pos, 0x230000, (int list, int pos), (list, pos))
QRX_TWIN(set_start_list, 0x230000, (int list), (list))
QRX_TWIN0(set_start_list_1, 0x230000)
QRX_TWIN0(set_start_list_2, 0x230000)
QRX_TWIN(set_input_pointer, 0x230000, (int pos), (pos))
QRX_TWIN(load_list, 0x230000, (int list, int pos), (list, pos))
QRX_TWIN(load_sub, 0x230000, (int number), (number))
QRX_TWIN(load_char, 0x230000, (int code), (code))
QRX_TWIN0(list_return, 0x230000)
QRX_TWIN0(set_end_of_list, 0x230000)
QRX_TWIN0(get_input_pointer, 0)
QRX_TWIN(get_list_pointer, 0x230000, (int *listNo, int *bytes), (listNo, bytes))
QRX_TWIN(sub_call, 0x230000, (int number), (number))
QRX_TWIN(mark_text, 0x230000, (const char *text), (text))
QRX_TWIN(mark_text_abs, 0x230000, (const char *text), (text))
QRX_TWIN(mark_char, 0x230000, (int code), (code))
QRX_TWIN(mark_char_abs, 0x230000, (int code), (code))
QRX_TWIN(long_delay, 0x230000, (int delay), (delay))
QRX_TWIN0(list_nop, 0x230000)
QRX_TWIN0(list_continue, 0x230000)
QRX_TWIN(list_jump_pos, 0x230000, (int pos), (pos))
QRX_TWIN(set_list_jump, 0x230000, (int pos), (pos))
QRX_TWIN(list_jump_rel, 0x230000, (int offset), (offset))
QRX_TWIN0(list_repeat, 0x230000)
QRX_TWIN(list_until, 0x230000, (int count), (count))
QRX_TWIN(write_io_port_mask_list, 0x230000, (int value, int mask), (value, mask))
QRX_TWIN(write_io_port_list, 0x230000, (int value), (value))
QRX_TWIN(write_da_1_list, 0x230000, (int value), (value))
QRX_TWIN(write_da_2_list, 0x230000, (int value), (value))
QRX_TWIN(write_da_x_list, 0x230000, (int index, int value), (index, value))
// laser_on_list, the delays and the standby period in µs; the pulse period and length in ns.
QRX_TWIN(laser_on_list, 0x230000, (int time), (time))
QRX_TWIN(set_laser_delays, 0x230000, (int onDelay, int offDelay), (onDelay, offDelay))
QRX_TWIN(set_standby_list, 0x230000, (unsigned period, int pulseLength), (period, pulseLength))
QRX_TWIN(set_laser_pulses, 0x230000, (unsigned period, int pulseLength, unsigned short mopaPulse),
         (period, pulseLength, mopaPulse))
QRX_TWIN(set_firstpulse_killer_list, 0x230000, (int length), (length))
QRX_TWIN(set_qswitch_delay_list, 0x230000, (int delay), (delay))
QRX_TWIN(set_wobble, 0x230000, (double a, double b, double c), (a, b, c))
QRX_TWIN(set_wobble_mode, 0x230000, (double a, double b, double c, int mode), (a, b, c, mode))
QRX_TWIN(mark_abs, 0x230000, (double x, double y), (x, y))
QRX_TWIN(mark_rel, 0x230000, (double dx, double dy), (dx, dy))
QRX_TWIN(jump_abs, 0x230000, (double x, double y), (x, y))
QRX_TWIN(jump_rel, 0x230000, (double dx, double dy), (dx, dy))
QRX_TWIN(set_offset_list, 0x230000, (int head, double x, double y), (head, x, y))
QRX_TWIN(set_angle_list, 0x230000, (int head, double angle), (head, angle))
QRX_TWIN(set_mark_speed, 0x230000, (double speed), (speed))
QRX_TWIN(set_jump_speed, 0x230000, (double speed), (speed))
QRX_TWIN(set_scanner_delays, 0x230000, (int endDelay, int cornerDelay), (endDelay, cornerDelay))
// As set_delay_mode, for the jumps queued after it.
QRX_TWIN(set_delay_mode_list, 0x230000, (unsigned char cornerDelayOn, int minDelay, int maxDelay, double maxDist),
         (cornerDelayOn, minDelay, maxDelay, maxDist))
QRX_TWIN(select_cor_table_list, 0x230000, (unsigned char use), (use))
QRX_TWIN0(inc_mark_count, 0x230000)
QRX_TWIN(set_laser_power, 0x230000, (unsigned char power), (power))
QRX_TWIN(set_axis_move, 0x230000,
         (int axis, double distance, unsigned char reverse, double speed1, double speed2, unsigned short accel),
         (axis, distance, reverse, speed1, speed2, accel))
QRX_TWIN(set_axis_tozero, 0x230000,
         (int axis, double distance, unsigned char reverse, double speed1, double speed2, unsigned short accel,
          unsigned char zeroFlag),
         (axis, distance, reverse, speed1, speed2, accel, zeroFlag))
QRX_TWIN0(enable_laser, 0x230000)
QRX_TWIN0(disable_laser, 0x230000)

// Execution, status, I/O and immediate settings.
QRX_TWIN(execute_list_pos, 0x230000, (int list, int pos), (list, pos))
QRX_TWIN(execute_at_pointer, 0x230000, (int pos), (pos))
QRX_TWIN(execute_list, 0x230000, (int list), (list))
QRX_TWIN0(execute_list_1, 0x230000)
QRX_TWIN0(execute_list_2, 0x230000)
QRX_TWIN0(auto_change, 0x230000)
QRX_TWIN(auto_change_pos, 0x230000, (int pos), (pos))
QRX_TWIN0(start_loop, 0x230000)
QRX_TWIN0(quit_loop, 0x230000)
QRX_TWIN0(pause_list, 0x230000)
QRX_TWIN0(stop_list, 0x230000)
QRX_TWIN0(restart_list, 0x230000)
QRX_TWIN0(stop_execution, 0x230000)
QRX_TWIN(read_status, 0x230000, (int *bits), (bits))
QRX_TWIN(get_status, 0x230000, (int *state, int *progress), (state, progress))
QRX_TWIN(write_io_port_mask, 0x230000, (int value, int mask), (value, mask))
QRX_TWIN0(read_io_port, 0xFFFF)
QRX_TWIN0(get_io_status, 0)
QRX_TWIN(write_io_port, 0x230000, (int value), (value))
QRX_TWIN(set_standby, 0x230000, (unsigned period, int pulseLength), (period, pulseLength))
QRX_TWIN(get_standby, 0x230000, (int *period, int *pulseLength), (period, pulseLength))
// As the list form: period and pulse length in ns.
QRX_TWIN(set_laser_pulses_ctrl, 0x230000, (unsigned period, unsigned pulseLength, unsigned short mopaPulse),
         (period, pulseLength, mopaPulse))
QRX_TWIN(set_firstpulse_killer, 0x230000, (int length), (length))
QRX_TWIN(set_qswitch_delay, 0x230000, (int delay), (delay))
QRX_TWIN(set_laser_mode, 0x230000, (int mode, unsigned char redLight), (mode, redLight))
QRX_TWIN(set_laser_control, 0x230000, (unsigned char on), (on))
QRX_TWIN(home_position, 0x230000, (double x, double y), (x, y))
QRX_TWIN(goto_xy, 0x230000, (double x, double y), (x, y))
QRX_TWIN(set_offset, 0x230000, (int head, double x, double y), (head, x, y))
QRX_TWIN(set_angle, 0x230000, (int head, double angle), (head, angle))
QRX_TWIN(set_delay_mode, 0x230000, (unsigned char cornerDelayOn, int minDelay, int maxDelay, double maxDist),
         (cornerDelayOn, minDelay, maxDelay, maxDist))
QRX_TWIN(set_jump_speed_ctrl, 0x230000, (double speed), (speed))
QRX_TWIN(set_mark_speed_ctrl, 0x230000, (double speed), (speed))
QRX_TWIN(select_cor_table, 0x230000, (unsigned char use), (use))
QRX_TWIN(set_manual_correction_params, 0x230000,
         (double scaleX, double scaleY, double bucketX, double bucketY, double prrlX, double prrlY, double trapeX,
          double trapeY),
         (scaleX, scaleY, bucketX, bucketY, prrlX, prrlY, trapeX, trapeY))
QRX_TWIN(set_scanahead_params, 0x230000,
         (double galvoSize, unsigned char xyFlip, unsigned char xInvert, unsigned char yInvert, double rotateAngle,
          double offsetX, double offsetY),
         (galvoSize, xyFlip, xInvert, yInvert, rotateAngle, offsetX, offsetY))
QRX_TWIN0(clear_mark_count, 0x230000)
QRX_TWIN0(get_mark_count, 0x230000)
QRX_TWIN(get_axis_status, 0x230000, (int *bits, int *pos0, int *pos1), (bits, pos0, pos1))

// Network cards.
QRX_SOLO(eth_set_search_cards_timeout, 0x230000, (unsigned ms), (ms))
QRX_SOLO(eth_count_cards, 0, (void), ())
QRX_SOLO(eth_search_cards, 0, (unsigned localIp, unsigned targetIp), (localIp, targetIp))
QRX_SOLO(eth_search_cards_range, 0, (unsigned first, unsigned last), (first, last))
QRX_SOLO(eth_get_ip, 0, (int card), (card))
QRX_SOLO(eth_get_ip_search, 0, (int index), (index))
QRX_TWIN(eth_set_static_ip, 0x230000, (unsigned ip, unsigned mask, unsigned gateway), (ip, mask, gateway))
QRX_TWIN(eth_get_static_ip, 0x230000, (int *ip, int *mask, int *gateway), (ip, mask, gateway))
QRX_SOLO(eth_assign_card_ip, 0x230000, (unsigned ip, int card), (ip, card))
QRX_SOLO(eth_assign_card, 0x230000, (int index, int card), (index, card))
QRX_SOLO(eth_remove_card, 0x230000, (int card), (card))
