#pragma once

#include <QString>

// Why a typed serial port path cannot be used, or an empty text when it can: the same answer for
// the new-device wizard and the port box's "Enter port path…". The path is trimmed first; an
// empty path is no problem here (the caller decides what empty means).
QString portPathProblem(const QString &typed);
