#pragma once

#include <QString>

// Small operating-system services with harmless defaults where Linux has no counterpart.
namespace Platform {

// The process id as the program shows it in file names and logs.
qint64 processId();

}
