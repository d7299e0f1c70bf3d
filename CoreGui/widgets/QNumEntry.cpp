/*
 * A number field that accepts expressions with units, such as "1in+5mm". expressionText rewrites
 * the typed text for the ExpressionEvaluator, evaluate turns it into a float in the field's
 * current unit, and value, stepBy and the red marking build on that. In the other direction
 * setValue clamps a number and writes it as plain text, with m_updating raised so that the field
 * does not check its own output. The text is the source of truth: value evaluates it again on each
 * call, and m_value is the fallback while it is invalid.
 */
#include "QNumEntry.h"

#include "ExpressionEvaluator.h"
#include "LocaleNumberSeparators.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A group separator is one that follows a digit and precedes exactly three digits, as in
// "1,000" or "12,345,678"; any other occurrence is left for the evaluator to judge.
QString dropGroupSeparators(const QString &text, QChar separator)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // In "1,000" the comma follows a digit and precedes exactly three, so it is dropped;
        // "1,00" and "1,0000" keep theirs. The checks read text and not out, so earlier removals
        // do not shift them.
        if (c == separator && i > 0 && isAsciiDigit(text.at(i - 1))) {
            bool group = true;
            for (int k = 1; group && k <= 3; ++k)
                group = i + k < n && isAsciiDigit(text.at(i + k));
            if (group && i + 4 < n && isAsciiDigit(text.at(i + 4)))
                group = false;
            if (group)
                continue;
        }
        out.append(c);
    }
    return out;
}

const QColor InvalidInputColour(255, 200, 200);

} // namespace

QNumEntry::QNumEntry(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &QNumEntry::lineEdit_textChanged);
}

// Sets the limits for one unit system: which 0 or 2 fills the millimetre set, 1 the inch set. With
// 2 the inch limits are also left out of the width.
void QNumEntry::setRange(float minimum, float maximum, float step, int decimals, int which)
{
    m_updating = true;
    if (which == 0 || which == 2) {
        m_mmMin = minimum;
        m_mmMax = maximum;
        m_mmStep = step;
        m_mmDecimals = decimals;
    } else if (which == 1) {
        m_inMin = minimum;
        m_inMax = maximum;
        m_inStep = step;
        m_inDecimals = decimals;
    }

    const QFontMetrics fm(lineEdit()->font());
    // The field is made wide enough for the longest limit as it would be printed, so changing
    // units does not cut off a number.
    int w = std::max(fm.horizontalAdvance(QString::number(m_mmMin, 'f', m_mmDecimals)),
                     fm.horizontalAdvance(QString::number(m_mmMax, 'f', m_mmDecimals)));
    if (which != 2) {
        w = std::max(w, fm.horizontalAdvance(QString::number(m_inMin, 'f', m_inDecimals)));
        w = std::max(w, fm.horizontalAdvance(QString::number(m_inMax, 'f', m_inDecimals)));
    }
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize hint(w + 4, lineEdit()->sizeHint().height());
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_SpinBox, &opt, hint, this).width());
    m_updating = false;
}

void QNumEntry::setUnits(int mode)
{
    if (mode == m_units)
        return;
    float v = m_value;
    if (m_units != Units_Unitless && mode != Units_Unitless) {
        // Read before m_units and the factors change, because the text still has to be evaluated
        // in the old unit. "1" in inches becomes 25.4 in millimetres; a change to or from unitless
        // keeps the number as it is.
        v = value(true);
        if (m_units == Units_Inches && mode == Units_Millimetres)
            v *= 25.4f;
        else if (m_units == Units_Millimetres && mode == Units_Inches)
            v /= 25.4f;
    }
    m_units = mode;
    // Each factor is the size of a typed unit in the field's own unit: in millimetre mode an inch
    // counts 25.4, in inch mode a foot counts 12.
    if (mode == Units_Millimetres) {
        m_factorM = 1.0;
        m_factorC = 10.0;
        m_factorI = 25.4;
        m_factorF = 304.8;
    } else if (mode == Units_Inches) {
        m_factorM = 1.0 / 25.4;
        m_factorC = 10.0 / 25.4;
        m_factorI = 1.0;
        m_factorF = 12.0;
    }
    setValue(v);
}

void QNumEntry::setValue(float x)
{
    m_updating = true;
    // The upper limit is applied last, so it wins if the limits are ever crossed.
    x = std::min(std::max(x, currentMinimum()), currentMaximum());
    m_value = x;
    m_valid = true;
    // m_value keeps the full number while the text is rounded, so with three decimals 1.23456
    // shows as 1.235, and that is what value() reads back.
    m_shownText = QString::number(x, 'f', currentDecimals());
    lineEdit()->setText(m_shownText);
    markInput(true);
    m_updating = false;
}

// Takes x in the given unit and converts it to the field's: 2 inches set in a millimetre field
// show as 50.8. If either side is unitless, x is used unchanged.
void QNumEntry::setValueInUnits(float x, int units)
{
    if (units != m_units && units != Units_Unitless && m_units != Units_Unitless) {
        if (units == Units_Inches)
            x *= 25.4f;
        else
            x /= 25.4f;
    }
    setValue(x);
}

// Evaluates the text and clamps the result to the limits. Invalid text gives the last good value
// and clears m_valid. With limits 0 to 10 the text "12" returns 10, and rewrite decides whether
// the field shows it too.
float QNumEntry::value(bool rewrite)
{
    float v = 0.0f;
    if (evaluate(text(), &v)) {
        m_value = v;
        m_valid = true;
    } else {
        m_valid = false;
    }
    if (m_valid) {
        const float lo = currentMinimum();
        const float hi = currentMaximum();
        // The small tolerance keeps float rounding at a limit from causing a rewrite.
        if (m_value < lo - 1e-7f || m_value > hi + 1e-7f) {
            m_value = std::min(std::max(m_value, lo), hi);
            if (rewrite)
                setValue(m_value);
        }
    }
    return m_value;
}

// The reverse of setValueInUnits: 50.8 in a millimetre field is returned as 2 when asked for
// inches.
float QNumEntry::valueInUnits(int units, bool rewrite)
{
    float v = value(rewrite);
    if (units != m_units && units != Units_Unitless && m_units != Units_Unitless) {
        if (units == Units_Inches)
            v /= 25.4f;
        else
            v *= 25.4f;
    }
    return v;
}

bool QNumEntry::showsAlike(float a, float b) const
{
    // Rounded as numbers, so that -0.000 and 0.000 read alike.
    const double scale = std::pow(10.0, currentDecimals());
    // With three decimals 1.2341 and 1.2344 both become 1234 and count as alike.
    return std::llround(double(a) * scale) == std::llround(double(b) * scale);
}

bool QNumEntry::isInputValid() const
{
    float v;
    return evaluate(text(), &v);
}

void QNumEntry::stepBy(int steps)
{
    // Steps from what is typed, not from m_value: "1+1" with a step of 0.5 becomes 2.5. Invalid
    // text is left alone.
    float v = 0.0f;
    if (!evaluate(text(), &v))
        return;
    v += steps * currentStep();
    setValue(std::min(std::max(v, currentMinimum()), currentMaximum()));
    // A step counts as a finished edit, so owners waiting for editingFinished also hear of the
    // arrows.
    emit editingFinished();
}

QAbstractSpinBox::StepEnabled QNumEntry::stepEnabled() const
{
    float v = 0.0f;
    if (!evaluate(text(), &v))
        return StepNone;
    StepEnabled flags = StepNone;
    if (v > currentMinimum())
        flags |= StepDownEnabled;
    if (v < currentMaximum())
        flags |= StepUpEnabled;
    return flags;
}

QValidator::State QNumEntry::validate(QString &, int &) const
{
    // Accepts everything, so a half-typed expression such as "1+" can be entered; errors show
    // through markInput instead.
    return QValidator::Acceptable;
}

void QNumEntry::fixup(QString &) const
{
}

bool QNumEntry::event(QEvent *e)
{
    // Handled here because QWidget::event uses Backtab to move the focus before a key handler
    // would see it.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Backtab
        && m_backtabTarget) {
        m_backtabTarget->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride)
        return m_shortcutFlag;
    return QAbstractSpinBox::event(e);
}

void QNumEntry::lineEdit_textChanged(const QString &text)
{
    if (!m_updating) {
        float v;
        markInput(evaluate(text, &v));
    }
    // Sent for setValue's own changes too; m_updating only suppresses the check.
    emit textChanged(text);
}

void QNumEntry::markInput(bool valid)
{
    // Returns if the mark already fits, so the palette is not set again on every keystroke.
    if (valid == !m_marked)
        return;
    m_marked = !valid;
    QPalette pal = lineEdit()->palette();
    if (m_marked)
        pal.setColor(QPalette::Base, InvalidInputColour);
    else
        pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    lineEdit()->setPalette(pal);
    lineEdit()->setToolTip(m_marked ? tr("Not a valid number or expression") : QString());
}

// Turns units into multiplications by the variables evaluate defines, and local number formats
// into plain ones: "10mm" becomes "10*m", and 2" becomes "2*i".
QString QNumEntry::expressionText(const QString &input) const
{
    QString s = input;
    if (m_units != Units_Unitless) {
        s.replace(QLatin1String("mm"), QLatin1String("*m"));
        s.replace(QLatin1String("cm"), QLatin1String("*c"));
        s.replace(QLatin1String("ft"), QLatin1String("*f"));
        s.replace(QLatin1String("'"), QLatin1String("*f"));
        s.replace(QLatin1String("\""), QLatin1String("*i"));
        int start = 0;
        for (;;) {
            const int pos = s.indexOf(QLatin1String("in"), start);
            if (pos < 0)
                break;
            // An "in" after a letter belongs to a word such as "sin" or "min" and stays. The
            // replacement is just as long, so the search can go on at pos + 2.
            if (pos > start && !s.at(pos - 1).isLetter())
                s.replace(pos, 2, QLatin1String("*i"));
            start = pos + 2;
        }
    }
    const LocaleNumberSeparators &sep = LocaleNumberSeparators::current();
    // Group separators go before the decimal sign is converted. With a decimal comma and a
    // grouping point, "1,234" must end as "1.234"; in the other order the new point would be taken
    // for a group separator and give 1234.
    s = dropGroupSeparators(s, sep.groupSeparator);
    if (sep.decimalPoint != QLatin1Char('.'))
        s.replace(sep.decimalPoint, QLatin1Char('.'));
    return s;
}

// Writes value only on success, so callers must not read it after a false result; errorPos is
// optional and is set either way.
bool QNumEntry::evaluate(const QString &text, float *value, int *errorPos) const
{
    ExpressionEvaluator ev;
    ev.setVariable(QStringLiteral("m"), m_factorM);
    ev.setVariable(QStringLiteral("c"), m_factorC);
    ev.setVariable(QStringLiteral("i"), m_factorI);
    ev.setVariable(QStringLiteral("f"), m_factorF);
    const ExpressionEvaluator::Result r = ev.evaluate(expressionText(text));
    if (errorPos)
        *errorPos = r.errorPos;
    if (!r.ok())
        return false;
    // A value beyond float range would turn into infinity on the way to the caller.
    if (std::fabs(r.value) > 3.0e38)
        return false;
    *value = static_cast<float>(r.value);
    return true;
}
