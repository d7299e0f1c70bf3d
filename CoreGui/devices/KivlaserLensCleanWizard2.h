#pragma once

#include <QWizard>

// The lens cleaning steps of the second Kivlaser 2 generation: instructions only, nothing is
// sent to the machine.
class KivlaserLensCleanWizard2 : public QWizard
{
    Q_OBJECT

public:
    explicit KivlaserLensCleanWizard2(QWidget *parent = nullptr);
};
