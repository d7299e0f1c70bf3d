/*
 * Edits a bar code in a dialog and previews each change on the shape itself. m_opening keeps the
 * values the shape came with and m_current the edited ones; handlers change m_current, pass the
 * value to the shape and have refreshDisplay encode it again. loadFromShape belongs before
 * showing, because showEvent fills the controls from what it stored. m_mute marks the times when
 * code fills the controls, and m_closed the time after done, which puts the opening values back on
 * the shape.
 */
#include "BarCodeWidget.h"
#include "ui_BarCodeWidget.h"

#include "BarCodeShape.h"
#include "LaserEvent.h"
#include "Prefs.h"

#include <QCheckBox>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>

// Builds rich text in which each run of unprintable characters stands in one red font element as
// hex codes. The characters A, 0x1D, 0x04, B become A, then \x1d\x04 in red, then B. Line breaks
// count as printable and pass through unchanged.
QString barCodeEvaluatedText(const QString &text)
{
    QString out;
    bool inRun = false;
    for (const QChar c : text) {
        const bool hidden = !c.isPrint() && c != QLatin1Char('\n') && c != QLatin1Char('\r');
        if (hidden != inRun) {
            out += hidden ? QStringLiteral("<font color='red'>") : QStringLiteral("</font>");
            inRun = hidden;
        }
        if (hidden) {
            out += QStringLiteral("\\x");
            // Pads to two digits, so 4 gives \x04; longer codes keep all their digits, as in
            // \x200b.
            if (c.unicode() < 16)
                out += QLatin1Char('0');
            out += QString::number(c.unicode(), 16);
        } else if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else {
            out += c;
        }
    }
    // A text that ends inside a hidden run has had no visible character to close the element.
    if (inRun)
        out += QStringLiteral("</font>");
    return out;
}

// Shortens UTF-8 to at most maxBytes without splitting a character. While the first byte to be
// dropped is a continuation byte (binary 10xxxxxx), the cut moves back. For the bytes 61 C3 A9 and
// a limit of 2, the byte at 2 is A9, so the cut moves to 1; C3 starts a character, and 61 alone is
// returned. A negative limit counts as 0.
QByteArray cutUtf8(const QByteArray &bytes, int maxBytes)
{
    if (maxBytes < 0)
        maxBytes = 0;
    if (bytes.size() <= maxBytes)
        return bytes;
    int cut = maxBytes;
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

BarCodeWidget::BarCodeWidget(Prefs *prefs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::BarCodeWidget>()), m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_optionLayouts[0] = ui->layOpt1;
    m_optionLayouts[1] = ui->layOpt2;
    m_optionLayouts[2] = ui->layOpt3;
    ui->lblError->hide();
    fillSymbologies();
    // Muted, symbologyChanged sets up the controls but does not reset the three option values.
    Mute mute(&m_mute);
    symbologyChanged();
}

BarCodeWidget::~BarCodeWidget()
{
    // The form's widgets outlive this part of the dialog; a line edit losing its focus while
    // they go would still call back.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        disconnect(w, nullptr, this, nullptr);
}

void BarCodeWidget::fillSymbologies()
{
    m_table = buildBarCodeSymbologies();
    // By name; of two entries with one name the later id stays.
    QMap<QString, int> byName;
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
        byName.insert(it->name, it.key());
    // The first item added to an empty combo box becomes current by itself; blocked, that does not
    // reach the handler.
    const QSignalBlocker block(ui->cmbBarcodeType);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        ui->cmbBarcodeType->addItem(it.key(), it.value());
}

// Stores the shape's values twice, so isChanged is false until something is edited. The pointer is
// kept and the shape is written to during editing, so it must outlive the dialog's use of it. A
// null shape leaves the stored values as they were.
void BarCodeWidget::loadFromShape(BarCodeShape *shape)
{
    m_shape = shape;
    if (!shape)
        return;
    m_opening.content = shape->content;
    m_opening.contentMode = shape->contentMode;
    m_opening.variableOffset = shape->variableOffset;
    m_opening.settings = shape->settings();
    m_current = m_opening;
}

// Compares values and not edits, so a change that is taken back counts as none.
bool BarCodeWidget::isChanged() const
{
    return m_current.content != m_opening.content || m_current.contentMode != m_opening.contentMode
           || m_current.variableOffset != m_opening.variableOffset || m_current.settings != m_opening.settings;
}

// Gives a reference into m_current.settings, so assigning to option(n) changes the setting. 0 is
// option1, 1 is option2 and any other number option3.
int &BarCodeWidget::option(int n)
{
    BarCodeSettings &s = m_current.settings;
    return n == 0 ? s.option1 : n == 1 ? s.option2 : s.option3;
}

void BarCodeWidget::symbologyChanged()
{
    const int index = ui->cmbBarcodeType->currentIndex();
    // With nothing selected, as when showEvent finds no entry for the stored symbology, the id is
    // 0. The lookup in m_table then gives a default entry unless the table has an id 0.
    const int id = index < 0 ? 0 : ui->cmbBarcodeType->itemData(index).toInt();
    // Network and contact contents are QR codes.
    ui->twTabs->setTabEnabled(1, id == 58);
    ui->twTabs->setTabEnabled(2, id == 58);
    m_current.settings.symbology = id;
    m_symbology = m_table.value(id);
    // Old options mean nothing to a newly picked symbology, so they are reset. While muted they
    // are kept, or opening the dialog would overwrite what loadFromShape stored. Absent options
    // and choices go to the resting value, -1 for the first option and 0 for the other two.
    if (!m_mute) {
        for (int n = 0; n < 3; ++n) {
            const BarCodeOption &o = m_symbology.options[n];
            // A slider left at its "unset" value lets the encoder choose until it is moved.
            if (o.present && o.kind != BarCodeOption::Kind_Choice)
                option(n) = o.defaultValue;
            else
                option(n) = n == 0 ? -1 : 0;
        }
    }
    updateRemaining(ui->teContent->toPlainText());
    ui->teLine->setVisible(m_symbology.singleLine);
    ui->teContent->setVisible(!m_symbology.singleLine);
    ui->cbShowText->setVisible(m_symbology.hasText);
    rebuildOptionControls();
    // The settings must reach the shape before refreshDisplay, which encodes from the shape and
    // not from m_current.
    applySettings();
    refreshDisplay();
}

// Names are matched to values by position. With values 1, 2, 3 and only two names, 1 and 2 show
// their names and 3 shows as a number, as does a value that is not listed.
QString BarCodeWidget::optionText(int n, int value) const
{
    const BarCodeOption &o = m_symbology.options[n];
    const int at = o.values.indexOf(value);
    if (at >= 0 && at < o.valueNames.size())
        return o.valueNames.at(at);
    return QString::number(value);
}

void BarCodeWidget::rebuildOptionControls()
{
    for (int n = 0; n < 3; ++n) {
        QHBoxLayout *layout = m_optionLayouts[n];
        // Deleting a layout item does not delete its widget, so both are deleted. This happens at
        // once, so the method must not be called from a signal of one of these option controls.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The label was just deleted; optionSlid tests this pointer before it writes to it.
        m_valueLabels[n] = nullptr;
        const BarCodeOption &o = m_symbology.options[n];
        if (!o.present || o.values.isEmpty())
            continue;
        if (o.kind == BarCodeOption::Kind_Switch) {
            auto *box = new QCheckBox(o.name, this);
            box->setObjectName(QStringLiteral("cbOpt%1").arg(n + 1));
            // A switch shows as on when the option equals the second listed value; with fewer than
            // two values it starts off.
            box->setChecked(o.values.size() > 1 && option(n) == o.values.at(1));
            layout->addWidget(box);
            connect(box, &QCheckBox::clicked, this,
                    n == 0 ? &BarCodeWidget::opt1_checked : n == 1 ? &BarCodeWidget::opt2_checked
                                                                    : &BarCodeWidget::opt3_checked);
        } else {
            auto *name = new QLabel(QStringLiteral("<b>") + o.name + QStringLiteral("</b>"), this);
            auto *slider = new QSlider(Qt::Horizontal, this);
            slider->setObjectName(QStringLiteral("slOpt%1").arg(n + 1));
            // The ends of the slider are the first and last listed values, so the list has to be
            // in ascending order. The slider can also stop at numbers between them that are not
            // listed; optionText then shows the plain number.
            const int first = o.values.first();
            const int last = o.values.last();
            slider->setRange(first, last);
            // A resting value outside the range, such as -1 for a range of 1 to 8, is shown as the
            // default, but the option itself stays at -1 until the slider moves. That holds
            // because the signal is connected only after setValue.
            const int value = option(n) < first || option(n) > last ? o.defaultValue : option(n);
            slider->setValue(value);
            auto *label = new QLabel(optionText(n, value), this);
            label->setObjectName(QStringLiteral("lblOpt%1").arg(n + 1));
            m_valueLabels[n] = label;
            layout->addWidget(name);
            layout->addWidget(slider);
            layout->addWidget(label);
            connect(slider, &QSlider::valueChanged, this,
                    n == 0 ? &BarCodeWidget::opt1_slide : n == 1 ? &BarCodeWidget::opt2_slide
                                                                  : &BarCodeWidget::opt3_slide);
        }
        for (int i = 0; i < layout->count() && i < 5; ++i)
            layout->setStretch(i, 1);
    }
}

void BarCodeWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is not opened again.
    if (event->spontaneous())
        return;
    resize(width(), sizeHint().height());
    Mute mute(&m_mute);
    // The symbology goes first, because setContentFrom measures the text against the length limit
    // in m_symbology.
    const int index = ui->cmbBarcodeType->findData(m_current.settings.symbology);
    ui->cmbBarcodeType->setCurrentIndex(index);
    setContentFrom(QString::fromUtf8(m_current.content), nullptr);
    // Without a shape setContentFrom returns before counting, so the count is set here as well.
    updateRemaining(ui->teContent->toPlainText());
    ui->cbEvalType->setCurrentIndex(m_opening.contentMode);
    ui->sbVariableOffset->setValue(m_opening.variableOffset);
    ui->cbShowText->setChecked(m_current.settings.showText);
    ui->cbProcessControlChars->setChecked(m_current.settings.processControlChars);
    // The prefix of the content picks the tab, and the call in the condition also fills that tab's
    // fields.
    if (m_current.content.startsWith("WIFI:") && readWifiFields()) {
        ui->twTabs->setCurrentIndex(1);
        ui->leSSID->setFocus();
    } else if (m_current.content.startsWith("MECARD:") && readContactFields()) {
        ui->twTabs->setCurrentIndex(2);
        ui->leFirstName->setFocus();
    } else if (m_symbology.singleLine) {
        ui->teLine->setFocus();
    } else {
        ui->teContent->setFocus();
    }
    // Selecting the index the combo box already has sends no signal, so the option controls are
    // rebuilt here to show the loaded options.
    rebuildOptionControls();
}

// Shows and returns how many characters are left, counted in UTF-16 units. With a maximum of 20, a
// text of 23 gives "-3 / 20" in dark red and returns -3; setContentFrom takes a negative result as
// the sign to shorten the content.
int BarCodeWidget::updateRemaining(const QString &text)
{
    const int remaining = m_symbology.maxLength - text.size();
    ui->lCharactersRemaining->setText(QStringLiteral("%1 / %2").arg(remaining).arg(m_symbology.maxLength));
    QPalette palette = ui->lCharactersRemaining->palette();
    palette.setColor(QPalette::WindowText, remaining < 0 ? QColor(140, 0, 0) : this->palette().color(QPalette::WindowText));
    ui->lCharactersRemaining->setPalette(palette);
    return remaining;
}

// Brings both editors to the same text and passes it to the shape. The editor named as source
// already has the text and is not written again, which would move its cursor while the user types;
// null fills both.
void BarCodeWidget::setContentFrom(const QString &text, QWidget *source)
{
    {
        // Muted, so that filling the other editor is not taken for typing and does not lead back
        // here.
        Mute mute(&m_mute);
        if (source != ui->teContent)
            ui->teContent->setPlainText(text);
        if (source != ui->teLine)
            ui->teLine->setText(text);
    }
    if (!m_shape)
        return;
    // Read back from teContent, whichever editor was the source, so teContent has to be filled
    // before this.
    const QString typed = ui->teContent->toPlainText();
    QByteArray bytes = typed.toUtf8();
    // The editors keep the longer text; the bar code gets what fits.
    if (updateRemaining(typed) < 0)
        bytes = cutUtf8(bytes, m_symbology.maxLength);
    setContent(bytes);
}

// Uses m_shape without a test, so callers must have made sure that there is one.
void BarCodeWidget::setContent(const QByteArray &content)
{
    m_current.content = content;
    m_shape->setContent(content);
    refreshDisplay();
}

void BarCodeWidget::on_teContent_textChanged()
{
    if (!live())
        return;
    setContentFrom(ui->teContent->toPlainText(), ui->teContent);
}

void BarCodeWidget::on_teLine_textChanged(const QString &arg1)
{
    if (!live())
        return;
    setContentFrom(arg1, ui->teLine);
}

void BarCodeWidget::on_sbVariableOffset_valueChanged(int arg1)
{
    if (!live())
        return;
    m_current.variableOffset = arg1;
    m_shape->setVariableOffset(arg1);
    refreshDisplay();
}

void BarCodeWidget::on_cbEvalType_currentIndexChanged(int index)
{
    if (!live())
        return;
    m_current.contentMode = index;
    m_shape->setContentMode(index);
    refreshDisplay();
}

// Rebuilds the whole content from all network fields whenever one of them changes. Network Home
// with password abc, the first type and the hidden box checked gives
// WIFI:S:Home;P:abc;T:WPA;H:true;; as content. With both name and password empty the content stays
// as it was.
void BarCodeWidget::wifiContent()
{
    // Filling the fields from a content is no edit, and neither is a focus leaving an
    // untouched field.
    if (!live() || !takeEdited({ui->leSSID, ui->lePassword}, sender()))
        return;
    const QByteArray ssid = ui->leSSID->text().toUtf8();
    const QByteArray password = ui->lePassword->text().toUtf8();
    // No selection is -1 and becomes 0, so the index always fits the types array below. Type 2 is
    // nopass, for which a typed password is left out.
    const int auth = qBound(0, ui->cbAuthType->currentIndex(), 2);
    if (ssid.isEmpty() && password.isEmpty())
        return;
    QByteArray out = "WIFI:S:" + ssid + ';';
    if (!password.isEmpty() && auth != 2)
        out += "P:" + password + ';';
    static const char *const types[] = {"WPA", "WEP", "nopass"};
    out += QByteArray("T:") + types[auth] + ';';
    if (ui->cbHidden->isChecked())
        out += "H:true;";
    out += ';';
    setContent(out);
}

void BarCodeWidget::on_leSSID_editingFinished() { wifiContent(); }
void BarCodeWidget::on_lePassword_editingFinished() { wifiContent(); }
void BarCodeWidget::on_cbHidden_stateChanged(int) { wifiContent(); }
void BarCodeWidget::on_cbAuthType_currentIndexChanged(int) { wifiContent(); }

// Works like wifiContent for the contact fields: an empty field is left out, and if all are empty
// the content stays. First name F, last name L and phone 123 give MECARD:N:L,F;TEL:123;; as
// content.
void BarCodeWidget::contactContent()
{
    if (!live()
        || !takeEdited({ui->leFirstName, ui->leLastName, ui->leAddress, ui->lePhone, ui->leEmail, ui->leNote,
                        ui->leURL},
                       sender()))
        return;
    const QByteArray first = ui->leFirstName->text().toUtf8();
    const QByteArray last = ui->leLastName->text().toUtf8();
    const QByteArray address = ui->leAddress->text().toUtf8();
    const QByteArray phone = ui->lePhone->text().toUtf8();
    const QByteArray email = ui->leEmail->text().toUtf8();
    const QByteArray note = ui->leNote->text().toUtf8();
    const QByteArray url = ui->leURL->text().toUtf8();
    if (first.isEmpty() && last.isEmpty() && address.isEmpty() && phone.isEmpty() && email.isEmpty()
        && note.isEmpty() && url.isEmpty())
        return;
    QByteArray out = "MECARD:";
    // The comma is written even when one name is missing, so that readContactFields can tell them
    // apart: ",F" is read as an empty last name and the first name F.
    if (!first.isEmpty() || !last.isEmpty())
        out += "N:" + last + ',' + first + ';';
    const auto field = [&out](const char *key, const QByteArray &value) {
        if (!value.isEmpty())
            out += key + value + ';';
    };
    field("ADR:", address);
    field("TEL:", phone);
    field("EMAIL:", email);
    field("NOTE:", note);
    field("URL:", url);
    out += ';';
    setContent(out);
}

void BarCodeWidget::on_leFirstName_editingFinished() { contactContent(); }
void BarCodeWidget::on_leLastName_editingFinished() { contactContent(); }
void BarCodeWidget::on_leAddress_editingFinished() { contactContent(); }
void BarCodeWidget::on_lePhone_editingFinished() { contactContent(); }
void BarCodeWidget::on_leEmail_editingFinished() { contactContent(); }
void BarCodeWidget::on_leNote_editingFinished() { contactContent(); }
void BarCodeWidget::on_leURL_editingFinished() { contactContent(); }

// The reverse of wifiContent; takes the parts in any order. A content with another prefix clears
// the fields and returns false.
bool BarCodeWidget::readWifiFields()
{
    Mute mute(&m_mute);
    const QString text = QString::fromUtf8(m_current.content);
    if (!text.startsWith(QLatin1String("WIFI:"))) {
        ui->cbAuthType->setCurrentIndex(0);
        ui->leSSID->clear();
        ui->lePassword->clear();
        ui->cbHidden->setChecked(false);
        return false;
    }
    // The closing semicolons leave empty parts at the end, which match no key and are passed over.
    const QStringList parts = text.mid(5).split(QLatin1Char(';'));
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1String("T:"))) {
            const QString type = part.mid(2);
            // The indexes follow the types array in wifiContent; a type other than WEP or nopass
            // selects 0.
            ui->cbAuthType->setCurrentIndex(type == QLatin1String("WEP") ? 1 : type == QLatin1String("nopass") ? 2 : 0);
        } else if (part.startsWith(QLatin1String("S:"))) {
            ui->leSSID->setText(part.mid(2));
        } else if (part.startsWith(QLatin1String("H:"))) {
            ui->cbHidden->setChecked(part.mid(2) == QLatin1String("true"));
        } else if (part.startsWith(QLatin1String("P:"))) {
            ui->lePassword->setText(part.mid(2));
        }
    }
    return true;
}

bool BarCodeWidget::readContactFields()
{
    Mute mute(&m_mute);
    const QString text = QString::fromUtf8(m_current.content);
    if (!text.startsWith(QLatin1String("MECARD:"))) {
        for (QLineEdit *e : {ui->leFirstName, ui->leLastName, ui->leAddress, ui->lePhone, ui->leEmail, ui->leNote,
                             ui->leURL})
            e->clear();
        return false;
    }
    const QStringList parts = text.mid(7).split(QLatin1Char(';'));
    const struct
    {
        const char *key;
        QLineEdit *edit;
    } fields[] = {{"ADR:", ui->leAddress}, {"TEL:", ui->lePhone}, {"NOTE:", ui->leNote},
                  {"EMAIL:", ui->leEmail}, {"URL:", ui->leURL}};
    // "N:" does not match a part such as "NOTE:x", whose second character is O, so testing it
    // first takes nothing from the table.
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1String("N:"))) {
            const QStringList names = part.mid(2).split(QLatin1Char(','));
            // value gives an empty string for a missing position, so a name without a comma
            // becomes the last name and clears the first.
            ui->leLastName->setText(names.value(0));
            ui->leFirstName->setText(names.value(1));
            continue;
        }
        for (const auto &f : fields) {
            const QLatin1String key(f.key);
            if (part.startsWith(key)) {
                f.edit->setText(part.mid(key.size()));
                break;
            }
        }
    }
    return true;
}

// Fills the clicked tab from m_current.content, so it shows the present content whichever tab
// wrote it. The first tab goes through setContentFrom and so also encodes again.
void BarCodeWidget::on_twTabs_tabBarClicked(int index)
{
    if (index == 0) {
        Mute mute(&m_mute);
        setContentFrom(QString::fromUtf8(m_current.content), nullptr);
    } else if (index == 1) {
        readWifiFields();
    } else if (index == 2) {
        readContactFields();
    }
}

void BarCodeWidget::on_cmbBarcodeType_currentIndexChanged(int)
{
    // Tests m_closed and not live(), because showEvent selects the symbology while muted and still
    // needs symbologyChanged to load the matching m_symbology.
    if (m_closed)
        return;
    symbologyChanged();
}

void BarCodeWidget::on_cbShowText_toggled(bool checked)
{
    if (m_closed)
        return;
    // Also reached while showEvent fills the box, but then the value stored is the one the box was
    // set from.
    m_current.settings.showText = checked;
    applySettings();
    refreshDisplay();
}

void BarCodeWidget::on_cbProcessControlChars_toggled(bool checked)
{
    if (m_closed)
        return;
    m_current.settings.processControlChars = checked;
    applySettings();
    refreshDisplay();
}

void BarCodeWidget::optionChecked(int n, bool checked)
{
    if (m_closed)
        return;
    // Switching off writes the same resting value that symbologyChanged uses for an absent option.
    option(n) = checked ? m_symbology.options[n].defaultValue : n == 0 ? -1 : 0;
    applySettings();
    refreshDisplay();
}

void BarCodeWidget::optionSlid(int n, int value)
{
    if (m_closed)
        return;
    // Stored before applySettings, which copies all of m_current.settings to the shape.
    option(n) = value;
    if (m_valueLabels[n])
        m_valueLabels[n]->setText(optionText(n, value));
    applySettings();
    refreshDisplay();
}

void BarCodeWidget::opt1_checked(bool checked) { optionChecked(0, checked); }
void BarCodeWidget::opt2_checked(bool checked) { optionChecked(1, checked); }
void BarCodeWidget::opt3_checked(bool checked) { optionChecked(2, checked); }
void BarCodeWidget::opt1_slide(int value) { optionSlid(0, value); }
void BarCodeWidget::opt2_slide(int value) { optionSlid(1, value); }
void BarCodeWidget::opt3_slide(int value) { optionSlid(2, value); }

// Tells whether the signal from this sender stands for an edit. Qt sends editingFinished when
// Return is pressed and may send it when focus leaves, and isModified is true only after typing,
// since setText clears it. Clearing the mark here keeps a focus change after Return from writing
// the content a second time. A null sender counts as an edit.
bool BarCodeWidget::takeEdited(std::initializer_list<QLineEdit *> edits, QObject *from)
{
    // Check boxes and combos change only when the user changes them.
    bool edited = !from || !qobject_cast<QLineEdit *>(from);
    for (QLineEdit *e : edits) {
        if (e == from && e->isModified())
            edited = true;
        if (e == from)
            e->setModified(false);
    }
    return edited;
}

void BarCodeWidget::applySettings()
{
    // When this returns early, m_current still holds the settings, and a later call passes them
    // on.
    if (!live())
        return;
    m_shape->setSettings(m_current.settings);
}

void BarCodeWidget::refreshDisplay()
{
    if (!m_shape)
        return;
    // Encoding again sets the error of this content, if any.
    m_shape->lastError.clear();
    m_shape->markModified();
    m_shape->toPath();
    // lastError now holds what toPath left there, so the label can only be set after encoding; an
    // empty text hides it.
    ui->lblError->setText(QStringLiteral("<font color='red'>%1</font>").arg(tr("Error: %1").arg(m_shape->lastError)));
    ui->lblError->setVisible(!m_shape->lastError.isEmpty());
    ui->lblEvaluatedText->setText(barCodeEvaluatedText(QString::fromUtf8(m_shape->evaluatedContent())));
    SendLaserEvent(LE_Repaint);
}

void BarCodeWidget::writeValues(BarCodeShape *shape, const Values &values)
{
    shape->setContent(values.content);
    shape->setContentMode(values.contentMode);
    shape->setVariableOffset(values.variableOffset);
    shape->setSettings(values.settings);
}

void BarCodeWidget::done(int result)
{
    // From here the shape is the caller's; the values are what the caller reads.
    m_closed = true;
    // The preview has altered the shape, so it gets its opening values back for either result,
    // even when accepted. The edited values stay in m_current.
    if (m_shape)
        writeValues(m_shape, m_opening);
    // Only an accepted dialog changes the remembered defaults, and the content is not among them.
    if (result == QDialog::Accepted && m_prefs) {
        Prefs *prefs = m_prefs;
        prefs->lastBarCodeEvalType = m_current.contentMode;
        prefs->lastBarCodeVarOffset = m_current.variableOffset;
        prefs->lastBarCodeCodeType = m_current.settings.symbology;
        prefs->lastBarCodeShowText = m_current.settings.showText;
        prefs->lastBarCodeOpt1 = m_current.settings.option1;
        prefs->lastBarCodeOpt2 = m_current.settings.option2;
        prefs->lastBarCodeOpt3 = m_current.settings.option3;
        prefs->lastBarCodeProcessControlChars = m_current.settings.processControlChars;
    }
    // Comes last because it hides the dialog and sends its result signals; whoever handles those
    // finds the shape restored and the preferences stored.
    QDialog::done(result);
}
