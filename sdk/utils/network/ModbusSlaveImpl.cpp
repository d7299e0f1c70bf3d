#include "ModbusSlaveImpl.h"

#include <modbus.h>

namespace utils {

ModbusSlaveImpl::~ModbusSlaveImpl()
{
    if (mapping)
        modbus_mapping_free(mapping);
    link = -1;
    if (context) {
        modbus_close(context);
        modbus_free(context);
    }
}

} // namespace utils
