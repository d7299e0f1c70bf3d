#pragma once

#include <QString>

class QWidget;

// Asks for one image file of a type the importer reads, starting in the last import folder;
// an empty string when the user cancels.
QString GetImageFileName(QWidget *parent);
