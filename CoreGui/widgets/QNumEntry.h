#pragma once

#include <QAbstractSpinBox>
#include <QPointer>

// Numeric entry for lengths and other values: the user may type an arithmetic expression
// with unit words (mm, cm, in, ft, ' and "); keeps separate limits for millimetre and inch display.
class QNumEntry : public QAbstractSpinBox
{
    Q_OBJECT
public:
    enum Units { Units_Millimetres = 0, Units_Inches = 1, Units_Unitless = 2 };

    explicit QNumEntry(QWidget *parent = nullptr);

    void setRange(float minimum, float maximum, float step, int decimals, int which);
    void setUnits(int mode);
    int units() const { return m_units; }

    void setValue(float x);
    void setValueInUnits(float x, int units);
    float value(bool rewrite = false);
    float valueInUnits(int units, bool rewrite = false);

    // Whether two values in the field's units read the same at the decimals it shows: a value
    // typed or confirmed as shown is no change.
    bool showsAlike(float a, float b) const;

    // Whether the text in the field evaluates; a field that does not is marked.
    bool isInputValid() const;
    QLineEdit *editor() const { return lineEdit(); }

    void setBacktabTarget(QWidget *target) { m_backtabTarget = target; }
    void setShortcutFlag(bool flag) { m_shortcutFlag = flag; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // Text rewritten for the evaluator: unit words become multiplications, locale separators
    // become '.' and group separators are dropped.
    QString expressionText(const QString &text) const;
    bool evaluate(const QString &text, float *value, int *errorPos = nullptr) const;

signals:
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent *e) override;

private slots:
    void lineEdit_textChanged(const QString &text);

private:
    float currentMinimum() const { return m_units == Units_Inches ? m_inMin : m_mmMin; }
    float currentMaximum() const { return m_units == Units_Inches ? m_inMax : m_mmMax; }
    float currentStep() const { return m_units == Units_Inches ? m_inStep : m_mmStep; }
    int currentDecimals() const { return m_units == Units_Inches ? m_inDecimals : m_mmDecimals; }
    void markInput(bool valid);

    float m_mmMin = 0.0f;
    float m_mmMax = 10000000.0f;
    float m_mmStep = 1.0f;
    int m_mmDecimals = 2;
    float m_inMin = 0.0f;
    float m_inMax = 1000000.0f;
    float m_inStep = 0.0625f;
    int m_inDecimals = 4;
    float m_value = 0.0f;
    bool m_valid = false;
    QString m_shownText;
    bool m_updating = false;
    bool m_shortcutFlag = false;
    int m_units = Units_Millimetres;
    double m_factorM = 1.0;
    double m_factorC = 10.0;
    double m_factorI = 25.4;
    double m_factorF = 304.8;
    QPointer<QWidget> m_backtabTarget;
    bool m_marked = false;
};
